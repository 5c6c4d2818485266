import flash.display.Loader;
import flash.display.Sprite;
import flash.events.IOErrorEvent;
import flash.events.MouseEvent;
import flash.net.SharedObject;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFormat;
import kiv.Kiv;
import kiv.KivEvent;

/** The demo's main form: package variables, library files, a SharedObject, a timer and a shell command. **/
class DemoMain {
	static var lines:Map<String, TextField> = new Map();
	static var top = 20.0;

	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		label("title", "kiv on Linux", 26, 0xFFFFFF);
		showLogo();
		label("runs", "Runs on this machine (a SharedObject): " + countRun(), 14, 0xE9F1F7);
		label("intl", "Device text: \u2713 \u65E5\u672C\u8A9E \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u0420\u0443\u0441\u0441\u043A\u0438\u0439", 14, 0xE9F1F7);
		if (!Kiv.initialise()) {
			label("status", "No host answered: this movie runs in a bare player.", 14, 0xFFD166);
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		label("greeting", "Greeting (a global variable): " + app.getGlobalVar("greeting"), 14, 0xE9F1F7);
		var welcome:String = Kiv.api.Application.Library.extractToVar("welcome.txt");
		label("library", "welcome.txt (a library file): " + StringTools.trim(welcome), 14, 0xE9F1F7);
		label("screen", "Screen: " + Kiv.api.System.screenWidth + " x " + Kiv.api.System.screenHeight
			+ ", system " + Kiv.api.System.macVerString, 14, 0xE9F1F7);
		label("timer", "Timer 1: not fired yet", 14, 0x8ECAE6);
		label("window", "Move or resize this window: its events show here.", 14, 0x8ECAE6);
		label("shell", "", 14, 0xB7E4C7);

		Kiv.addEventListener("Application.Timer", "Timer1", function(e:KivEvent) {
			text("timer", "Timer 1: fired " + (Std.parseInt(e.get("count")) + 1) + " times (every second)");
		});
		Kiv.api.Application.Timer.start(1, 1000, "true");
		Kiv.addEventListener("Application", "FormResize", function(e:KivEvent) {
			text("window", "FormResize: " + e.get("clientWidth") + " x " + e.get("clientHeight"));
		});
		Kiv.addEventListener("Application", "FormReposition", function(e:KivEvent) {
			text("window", "FormReposition: " + e.get("x") + ", " + e.get("y"));
		});

		button("Run \"uname -sr\" through kiv.MacShell", runShell);
		if (app.getCMDParams(1) == "--from-demo") {
			runShell(null);
		}
	}

	// A relative URL: the host answers it from the package's library files, then the application's folder.
	static function showLogo() {
		var loader = new Loader();
		loader.x = 500;
		loader.y = 16;
		loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
			label("logo", "logo.png (a library file) did not load", 14, 0xFFD166);
		});
		loader.load(new URLRequest("logo.png"));
		flash.Lib.current.addChild(loader);
	}

	// Kept by the player between runs, in the application's own storage.
	static function countRun():Int {
		try {
			var shared = SharedObject.getLocal("demo");
			var runs:Int = shared.data.runs == null ? 1 : Std.int(shared.data.runs) + 1;
			shared.data.runs = runs;
			shared.flush();
			return runs;
		} catch (e:Dynamic) {
			return 0;
		}
	}

	static function runShell(_:MouseEvent) {
		var shell:Dynamic = Kiv.api.MacShell;
		shell.exec("uname -sr");
		// "output" is a property of the module description: reading it asks the host.
		text("shell", "kiv.MacShell answered: " + StringTools.trim(Std.string(shell.output)));
	}

	static function label(key:String, value:String, size:Int, colour:Int) {
		var field = new TextField();
		field.defaultTextFormat = new TextFormat("_sans", size, colour, size > 20);
		field.width = 600;
		field.height = size + 12;
		field.x = 20;
		field.y = top;
		field.selectable = false;
		// A long line wraps below itself instead of running off the window's edge.
		field.wordWrap = true;
		field.autoSize = flash.text.TextFieldAutoSize.LEFT;
		field.text = value;
		top += Std.int(Math.max(size + 14, field.height + 6));
		flash.Lib.current.addChild(field);
		lines.set(key, field);
	}

	static function text(key:String, value:String) {
		lines.get(key).text = value;
	}

	static function button(caption:String, onClick:MouseEvent->Void) {
		var b = new Sprite();
		b.graphics.beginFill(0x2A9D8F);
		b.graphics.drawRoundRect(0, 0, 320, 32, 10, 10);
		b.graphics.endFill();
		b.x = 20;
		b.y = top + 8;
		b.buttonMode = true;
		var field = new TextField();
		field.defaultTextFormat = new TextFormat("_sans", 14, 0xFFFFFF);
		field.width = 300;
		field.height = 24;
		field.x = 10;
		field.y = 6;
		field.mouseEnabled = false;
		field.text = caption;
		b.addChild(field);
		b.addEventListener(MouseEvent.CLICK, onClick);
		flash.Lib.current.addChild(b);
		top += 50;
	}
}
