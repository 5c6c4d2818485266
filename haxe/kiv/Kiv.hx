package kiv;

import flash.external.ExternalInterface;

/**
	The movie's side of the bridge for Flash 9 and later movies (ActionScript 3).

	Kiv.initialise() probes the host, reads the module description and the form list and builds
	the object tree under Kiv.api: Kiv.api.Application.maximize() is a host call,
	Kiv.api.System.screenWidth a constant, Kiv.api.Application.title a property read through the
	host. Host events arrive through the callback "KIVAS3EVENTCALLBACK": dispatched events go to
	the listeners of their object, direct calls ("onFormResize", "onAppTimer1") to the functions
	set with Kiv.setFunction or defined on the main timeline.
**/
class Kiv {
	public static inline var CALLBACK = "KIVAS3EVENTCALLBACK";

	/** The six-digit id of this movie's form (FlashVar "kivFormId"). **/
	public static var formId(default, null):String = "000000";
	/** True once the host answered the probe. **/
	public static var available(default, null):Bool = false;
	/** The raw module description and form list. **/
	public static var description(default, null):String;
	public static var formList(default, null):String;
	/** The object "kiv" itself. **/
	public static var root(default, null):KivObject = new KivObject("kiv");
	/** The tree as a dynamic object: Kiv.api.Application.Library.extractToVar("a.txt"). **/
	public static var api(get, never):Dynamic;
	/** What went wrong in a handler the host called, for the movie to show; null when nothing. **/
	public static var lastHandlerError(default, null):Dynamic;

	static var functions:Map<String, Dynamic> = new Map();

	static function get_api():Dynamic {
		return root;
	}

	/**
		Probes the host and builds the tree. False when the movie runs without a host (in a bare
		player) or the host does not answer; calls then return null.
	**/
	public static function initialise(?id:String):Bool {
		formId = id != null ? id : flashVar("kivFormId", "000000");
		if (!ExternalInterface.available) {
			return false;
		}
		ExternalInterface.addCallback(CALLBACK, receive);
		var probe:Dynamic = ExternalInterface.call("kiv.hasEI", formId, "null");
		if (probe == null || probe == "undefined" || probe == "null") {
			return false;
		}
		available = true;
		ExternalInterface.call("kiv.flash9ready", formId, "");
		description = callRaw("kiv.initialise", []);
		for (entry in Wire.parseDescription(description)) {
			var node = object(entry.path);
			for (property in entry.properties) {
				node.declare(property);
			}
		}
		initforms();
		return true;
	}

	/** Reads the form list again (after forms were created) and makes Forms.<name> objects. **/
	public static function initforms():String {
		formList = callRaw("kiv.initforms", []);
		if (formList == null) {
			return null;
		}
		var forms = object("Forms");
		for (entry in formList.split(Wire.ENTRY_END)) {
			if (entry == "") {
				continue;
			}
			var fields = entry.split(Wire.PROPERTY_END);
			var form = forms.child(fields[0]);
			form.declare({name: "id", type: "string", access: "ppsv", value: fields[0]});
			form.declare({
				name: "type",
				type: "string",
				access: "ppsv",
				value: fields.length > 1 ? fields[1] : "standard"
			});
			if (fields.length > 2 && fields[2] == "thisForm") {
				forms.declare({name: "thisFormName", type: "string", access: "ppsv", value: fields[0]});
			}
		}
		return formList;
	}

	/** The object at a path below "kiv" ("Application.Timer"); a leading "@" of a segment (a
		class) is dropped. **/
	public static function object(path:String):KivObject {
		var node = root;
		if (path == null || path == "") {
			return node;
		}
		for (segment in path.split(".")) {
			node = node.child(StringTools.startsWith(segment, "@") ? segment.substr(1) : segment);
		}
		return node;
	}

	/** A host call by its full name ("kiv.Application.getCMDParams"); the answer decoded. **/
	public static function call(name:String, ?args:Array<Dynamic>):Dynamic {
		var raw = callRaw(name, args == null ? [] : args);
		return Wire.isReserved(name) ? raw : Wire.decode(raw);
	}

	/** The same, with the answer as the host sent it. **/
	public static function callRaw(name:String, args:Array<Dynamic>):String {
		if (!ExternalInterface.available) {
			return null;
		}
		var answer:Dynamic = ExternalInterface.call(name, formId, Wire.parameterText(args));
		return answer == null ? null : Std.string(answer);
	}

	/** A function the host may call directly by name ("onFormResize", "onAppTimer1"). **/
	public static function setFunction(name:String, fn:Dynamic):Void {
		if (fn == null) {
			functions.remove(name);
		} else {
			functions.set(name, fn);
		}
	}

	/** Events of an object: Kiv.addEventListener("Application", "FormResize", f). **/
	public static function addEventListener(path:String, type:String, listener:KivEvent->Void):Void {
		object(path).addListener(type, listener);
	}

	public static function removeEventListener(path:String, type:String,
			listener:KivEvent->Void):Void {
		object(path).removeListener(type, listener);
	}

	/** A function-call string from the host. **/
	public static function receive(text:String):Void {
		var fields = Wire.splitCall(text);
		var name = fields.shift();
		try {
			if (name == "kiv.__dispatchEvent") {
				dispatchEvent(fields);
				return;
			}
			var fn = functions.get(name);
			if (fn == null) {
				var onTimeline:Dynamic = Reflect.field(flash.Lib.current, name);
				fn = Reflect.isFunction(onTimeline) ? onTimeline : null;
			}
			if (fn != null) {
				Reflect.callMethod(null, fn, cast fields);
			}
		} catch (e:Dynamic) {
			lastHandlerError = e;
		}
	}

	static function dispatchEvent(fields:Array<String>):Void {
		if (fields.length < 4 || fields[2] != "") {
			return;
		}
		var event = new KivEvent(fields[0], fields[1], KivEvent.parseProperties(fields[3]));
		object(fields[1]).dispatch(event);
	}

	static function flashVar(name:String, fallback:String):String {
		var parameters:Dynamic = flash.Lib.current.loaderInfo.parameters;
		var value:Dynamic = Reflect.field(parameters, name);
		return value == null ? fallback : Std.string(value);
	}
}
