package kiv;

/**
	An event from the host: its type ("FormResize", "Timer3", "MenuClick_Open") and one field per
	property of the event ("formname", "clientWidth", "files", ...). A value that starts with "["
	is decoded (an array); every other value is the text the host sent.
**/
class KivEvent {
	public var type(default, null):String;
	/** The object the event was raised on, e.g. "Application" or "Application.Timer". **/
	public var path(default, null):String;
	public var properties(default, null):Dynamic;

	public function new(type:String, path:String, properties:Dynamic) {
		this.type = type;
		this.path = path;
		this.properties = properties;
	}

	/** One property's value; null when the event has none of that name. **/
	public function get(name:String):Dynamic {
		return Reflect.field(properties, name);
	}

	/** The property list of an event string: name "<{z}>" value, separated by "<{!z!}>". **/
	public static function parseProperties(text:String):Dynamic {
		var result:Dynamic = {};
		if (text == null || text == "") {
			return result;
		}
		for (pair in text.split(Wire.PROPERTY_END)) {
			var at = pair.indexOf(Wire.FIELD);
			if (at < 0) {
				continue;
			}
			var value = pair.substr(at + Wire.FIELD.length);
			Reflect.setField(result, pair.substr(0, at),
				StringTools.startsWith(value, "[") ? Wire.decode(value) : value);
		}
		return result;
	}
}
