package kiv;

/**
	The texts of the bridge as a movie writes and reads them: argument escapes, the parameter
	text, the value grammar of answers, function-call strings and the module description.
	Nothing here talks to the host, so it can be checked on its own.
**/
class Wire {
	public static inline var PARAMETER_MARKER = "<{kest}>";
	public static inline var FIELD_SEPARATOR = "!}}v{}!";
	public static inline var QUEUE_SEPARATOR = "!!!{}event{{!!!";
	public static inline var ENTRY_END = "<{!z!!}>";
	public static inline var SECTION_START = "<{!!z!!}>";
	public static inline var PROPERTY_END = "<{!z!}>";
	public static inline var FIELD = "<{z}>";

	/** One argument as the host reads it: ",", double quote and "&" escaped, in that order. **/
	public static function escapeArgument(value:Dynamic):String {
		if (Std.isOfType(value, String)) {
			var text:String = value;
			text = StringTools.replace(text, ",", "@co@");
			text = StringTools.replace(text, "\"", "@dq@");
			return StringTools.replace(text, "&", "@amp@");
		}
		return Std.string(value);
	}

	/** The quoted form: the marker, then every escaped argument in double quotes. **/
	public static function parameterText(args:Array<Dynamic>):String {
		if (args == null || args.length == 0) {
			return "";
		}
		return PARAMETER_MARKER + "\"" + [for (a in args) escapeArgument(a)].join("\",\"") + "\"";
	}

	/** Answers to the reserved names (one dot, right after "kiv") are read raw. **/
	public static function isReserved(functionName:String):Bool {
		return StringTools.startsWith(functionName, "kiv.") && functionName.indexOf(".", 4) < 0;
	}

	/** The first value of an answer; null where the grammar has none (undefined). **/
	public static function decode(text:String):Dynamic {
		if (text == null) {
			return null;
		}
		var reader = new ValueReader(text);
		return reader.value();
	}

	/** A function-call string: the function's name, then its arguments. **/
	public static function splitCall(text:String):Array<String> {
		return text.split(FIELD_SEPARATOR);
	}

	/** Every entry of a module description. **/
	public static function parseDescription(text:String):Array<DescriptionEntry> {
		var entries = new Array<DescriptionEntry>();
		if (text == null) {
			return entries;
		}
		for (rawEntry in text.split(ENTRY_END)) {
			if (rawEntry == "") {
				continue;
			}
			var at = rawEntry.indexOf(SECTION_START);
			var path = at < 0 ? rawEntry : rawEntry.substr(0, at);
			var entry:DescriptionEntry = {path: path, properties: []};
			if (at >= 0) {
				for (rawProperty in rawEntry.substr(at + SECTION_START.length).split(PROPERTY_END)) {
					if (rawProperty == "") {
						continue;
					}
					var fields = rawProperty.split(FIELD);
					entry.properties.push({
						name: fields[0],
						type: fields.length > 1 ? fields[1] : "string",
						access: fields.length > 2 ? fields[2] : "ppsv",
						value: fields.length > 3 ? fields[3] : ""
					});
				}
			}
			entries.push(entry);
		}
		return entries;
	}

	/** A constant of the description as its type says. **/
	public static function constantValue(property:DescriptionProperty):Dynamic {
		return switch (property.type) {
			case "integer" | "number": Std.parseFloat(property.value);
			case "boolean": property.value == "true";
			default: property.value;
		}
	}
}

typedef DescriptionProperty = {
	var name:String;
	var type:String;
	var access:String;
	var value:String;
}

typedef DescriptionEntry = {
	var path:String;
	var properties:Array<DescriptionProperty>;
}

/** The value grammar of the host's answers. **/
private class ValueReader {
	static inline var ESCAPES = "\"\\/bfnrtu";

	var text:String;
	var at:Int;

	public function new(text:String) {
		this.text = text;
		this.at = 0;
	}

	function skip():Void {
		while (at < text.length) {
			var c = text.charAt(at);
			if (c == " " || c == "\t" || c == "\r" || c == "\n") {
				at++;
			} else if (text.substr(at, 2) == "//") {
				var end = text.indexOf("\n", at);
				at = end < 0 ? text.length : end + 1;
			} else if (text.substr(at, 2) == "/*") {
				var end = text.indexOf("*/", at + 2);
				at = end < 0 ? text.length : end + 2;
			} else {
				return;
			}
		}
	}

	public function value():Dynamic {
		skip();
		if (at >= text.length) {
			return null;
		}
		var c = text.charAt(at);
		switch (c) {
			case "{":
				return object();
			case "[":
				return array();
			case "\"":
				return string();
			case "#":
				var end = text.indexOf("#", at + 1);
				if (end < 0) {
					return null;
				}
				var ms = Std.parseFloat(text.substring(at + 1, end));
				at = end + 1;
				return Date.fromTime(ms);
			case "<":
				var open = text.indexOf(">", at);
				var close = text.lastIndexOf("</");
				if (open < 0 || close < open) {
					return null;
				}
				var inner = text.substring(open + 1, close);
				at = text.length;
				return inner;
			case "t":
				return word("true", true);
			case "f":
				return word("false", false);
			case "n":
				return word("null", null);
			default:
				if (c == "-" || (c >= "0" && c <= "9")) {
					return number();
				}
				return null;
		}
	}

	function word(w:String, v:Dynamic):Dynamic {
		if (text.substr(at, w.length) == w) {
			at += w.length;
			return v;
		}
		return null;
	}

	function number():Float {
		var start = at;
		if (text.charAt(at) == "-") {
			at++;
		}
		while (at < text.length && isDigit(text.charAt(at))) {
			at++;
		}
		if (text.charAt(at) == "." && at + 1 < text.length && isDigit(text.charAt(at + 1))) {
			at++;
			while (at < text.length && isDigit(text.charAt(at))) {
				at++;
			}
		}
		return Std.parseFloat(text.substring(start, at));
	}

	static function isDigit(c:String):Bool {
		return c >= "0" && c <= "9";
	}

	function string():String {
		at++;
		var out = new StringBuf();
		while (at < text.length) {
			var c = text.charAt(at++);
			if (c == "\"") {
				break;
			}
			// The host doubles no backslash for a Flash 9 movie, so only a backslash that starts
			// an escape is one; any other stands for itself.
			if (c != "\\" || at >= text.length || ESCAPES.indexOf(text.charAt(at)) < 0) {
				out.add(c);
				continue;
			}
			var e = text.charAt(at++);
			switch (e) {
				case "b":
					out.add("\x08");
				case "f":
					out.add("\x0C");
				case "n":
					out.add("\n");
				case "r":
					out.add("\r");
				case "t":
					out.add("\t");
				case "u":
					var code = Std.parseInt("0x" + text.substr(at, 4));
					at += 4;
					out.add(String.fromCharCode(code == null ? 0xFFFD : code));
				default:
					out.add(e);
			}
		}
		return StringTools.replace(out.toString(), "@q@", "\"");
	}

	function array():Array<Dynamic> {
		at++;
		var items = new Array<Dynamic>();
		skip();
		if (text.charAt(at) == "]") {
			at++;
			return items;
		}
		while (at < text.length) {
			items.push(value());
			skip();
			var c = text.charAt(at++);
			if (c != ",") {
				break;
			}
		}
		return items;
	}

	function object():Dynamic {
		at++;
		var result:Dynamic = {};
		skip();
		if (text.charAt(at) == "}") {
			at++;
			return result;
		}
		while (at < text.length) {
			skip();
			var key:String = text.charAt(at) == "\"" ? string() : null;
			skip();
			if (key == null || text.charAt(at) != ":") {
				break;
			}
			at++;
			Reflect.setField(result, key, value());
			skip();
			var c = text.charAt(at++);
			if (c != ",") {
				break;
			}
		}
		return result;
	}
}
