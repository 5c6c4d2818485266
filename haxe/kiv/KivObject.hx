package kiv;

import flash.utils.Proxy;

/**
	One script object below "kiv" (kiv.Application, kiv.System.Paths, ...). A method call becomes
	a host call of that name on the object's path; a property is a constant of the module
	description, read through the host ("get" + name) or written through it ("set" + name); any
	other name is the child object of that name. addEventListener and removeEventListener stay in
	the movie; so do members that are functions (FormResizeHandler, onFormResize).
**/
class KivObject extends Proxy {
	public var kivPath(default, null):String;
	/** The instance id of a class instance; null for the object itself. **/
	public var kivInstance(default, null):Null<String>;

	var children:Map<String, KivObject>;
	var properties:Map<String, Wire.DescriptionProperty>;
	var handlers:Map<String, Dynamic>;
	var listeners:Map<String, Array<Dynamic>>;
	var lastSet:Map<String, Dynamic>;

	public function new(path:String, ?instance:String) {
		super();
		kivPath = path;
		kivInstance = instance;
		children = new Map();
		properties = new Map();
		handlers = new Map();
		listeners = new Map();
		lastSet = new Map();
	}

	/** The child object named name, made on first use. **/
	public function child(name:String):KivObject {
		var found = children.get(name);
		if (found == null) {
			found = new KivObject(kivPath + "." + name);
			children.set(name, found);
		}
		return found;
	}

	public function declare(property:Wire.DescriptionProperty):Void {
		properties.set(property.name, property);
	}

	/** A host call of method on this object; the answer decoded. **/
	public function invoke(method:String, args:Array<Dynamic>):Dynamic {
		var all:Array<Dynamic> = [];
		if (kivInstance != null) {
			all.push(kivInstance);
		}
		for (a in args) {
			all.push(a);
		}
		return Kiv.call(kivPath + "." + method, all);
	}

	public function addListener(type:String, listener:Dynamic):Void {
		var list = listeners.get(type);
		if (list == null) {
			list = [];
			listeners.set(type, list);
		}
		if (list.indexOf(listener) < 0) {
			list.push(listener);
		}
	}

	public function removeListener(type:String, listener:Dynamic):Void {
		var list = listeners.get(type);
		if (list != null) {
			list.remove(listener);
		}
	}

	/** An event reaches its handler member, then "on" + Type, then every listener. **/
	public function dispatch(event:KivEvent):Void {
		var type = event.type;
		var named = [type + "Handler", "on" + type.charAt(0).toUpperCase() + type.substr(1)];
		for (name in named) {
			var handler = handlers.get(name);
			if (handler != null) {
				Reflect.callMethod(null, handler, [event]);
			}
		}
		var list = listeners.get(type);
		if (list != null) {
			for (listener in list.copy()) {
				Reflect.callMethod(null, listener, [event]);
			}
		}
	}

	@:ns("http://www.adobe.com/2006/actionscript/flash/proxy")
	override function callProperty(name:Dynamic, restArgs:haxe.extern.Rest<Dynamic>):Dynamic {
		var method = Std.string(name);
		var args:Array<Dynamic> = cast restArgs;
		if (method == "addEventListener" && args.length >= 2) {
			addListener(Std.string(args[0]), args[1]);
			return null;
		}
		if (method == "removeEventListener" && args.length >= 2) {
			removeListener(Std.string(args[0]), args[1]);
			return null;
		}
		var handler = handlers.get(method);
		if (handler != null) {
			return Reflect.callMethod(null, handler, args);
		}
		return invoke(method, args);
	}

	@:ns("http://www.adobe.com/2006/actionscript/flash/proxy")
	override function getProperty(name:Dynamic):Dynamic {
		var key = Std.string(name);
		var handler = handlers.get(key);
		if (handler != null) {
			return handler;
		}
		var property = properties.get(key);
		if (property != null) {
			var access = StringTools.replace(property.access, "@", "");
			if (access == "ppsv") {
				return Wire.constantValue(property);
			}
			if (access == "get" || access == "getset") {
				return invoke("get" + key, []);
			}
			return lastSet.get(key);
		}
		return child(key);
	}

	@:ns("http://www.adobe.com/2006/actionscript/flash/proxy")
	override function setProperty(name:Dynamic, value:Dynamic):Void {
		var key = Std.string(name);
		if (Reflect.isFunction(value)) {
			handlers.set(key, value);
			return;
		}
		lastSet.set(key, invoke("set" + key, [value]));
	}

	@:ns("http://www.adobe.com/2006/actionscript/flash/proxy")
	override function hasProperty(name:Dynamic):Bool {
		var key = Std.string(name);
		return properties.exists(key) || children.exists(key) || handlers.exists(key);
	}
}
