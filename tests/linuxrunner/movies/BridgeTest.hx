import kiv.Kiv;
import kiv.KivEvent;
import kiv.Wire;

/**
	The test movie of linuxrunner's end-to-end tests. The first application argument names what
	it does; it reports through the bridge by setting the window title ("PASS", "FAIL ...",
	"READY", ...) and ends the run with kiv.Application.exit when its part is done.
**/
class BridgeTest {
	static var failures:Array<String> = [];

	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		if (!Kiv.initialise()) {
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		var mode:String = app.getCMDParams(1);
		switch (mode) {
			case "echo":
				echo(app);
			case "events":
				Kiv.addEventListener("Application", "FormResize", function(e:KivEvent) {
					app.settitle("RESIZED " + e.get("clientWidth") + "x" + e.get("clientHeight"));
				});
				Kiv.setFunction("onFormReposition", function(name:String, x:String, y:String) {
					app.settitle("MOVED " + name + " " + x + " " + y);
					app.exit();
				});
				app.settitle("READY");
			case "title":
				// Reads the application title, then reports it once the window has moved: the
				// window keeps its own title until then.
				var title:String = app.title;
				Kiv.setFunction("onFormReposition", function(name:String, x:String, y:String) {
					app.settitle("TITLE " + title);
					app.exit();
				});
			case "exithandler":
				app.enableExitHandler();
				Kiv.api.Application.onAppExit = function(e:KivEvent) {
					app.settitle("APPEXIT " + e.get("status"));
					app.exit();
				};
				app.settitle("READY");
			case "exitignored":
				// Takes the exit over and then never ends the run.
				app.enableExitHandler();
				Kiv.api.Application.onAppExit = function(e:KivEvent) {
					app.settitle("APPEXIT IGNORED");
				};
				app.settitle("READY");
			case "throw":
				Kiv.setFunction("onFormResize", function(a, b, c, d, e) {
					throw "thrown by the movie";
				});
				Kiv.addEventListener("Application", "FormReposition", function(e:KivEvent) {
					app.settitle("STILL HERE " + e.get("x"));
					app.exit();
				});
				app.settitle("READY");
			case "remote":
				// A movie from the network, then a text file from the same place.
				remote(app, app.getCMDParams(2), app.getCMDParams(3));
			case "flood":
				var n = 0;
				for (i in 0...2000) {
					if (app.getGlobalVar("plain") == "value") {
						n++;
					}
				}
				var big = "x";
				while (big.length < 10 * 1024 * 1024) {
					big += big;
				}
				var answer:Dynamic = app.getGlobalVar(big);
				app.settitle("FLOODED " + n + " " + answer);
				app.exit();
			case "hidden":
				// Form 1 starts hidden: its movie plays only once the main movie has it shown.
				if (Kiv.formId != "000000") {
					app.settitle("SHOWN " + Kiv.formId);
				} else {
					Kiv.addEventListener("Application", "FormReposition", function(e:KivEvent) {
						Kiv.call("kiv.Test.Forms.show", ["1"]);
					});
					app.settitle("READY");
				}
			case "messagebox":
				app.settitle("READY");
				// A module that does not exist: the host answers with its RUNTIME ERROR box.
				Kiv.call("kiv.NoSuchModule.run", []);
				app.settitle("BOX ANSWERED");
			default:
				app.settitle("READY");
		}
	}

	static function remote(app:Dynamic, movieUrl:String, textUrl:String) {
		var loader = new flash.display.Loader();
		var info = loader.contentLoaderInfo;
		var text = function(outcome:String) {
			var data = new flash.net.URLLoader();
			data.addEventListener(flash.events.Event.COMPLETE, function(_) {
				app.settitle(outcome + " " + data.data);
				app.exit();
			});
			data.addEventListener(flash.events.IOErrorEvent.IO_ERROR, function(_) {
				app.settitle(outcome + " TEXT FAILED");
				app.exit();
			});
			data.load(new flash.net.URLRequest(textUrl));
		};
		info.addEventListener(flash.events.Event.COMPLETE, function(_) {
			text("MOVIE LOADED");
		});
		info.addEventListener(flash.events.IOErrorEvent.IO_ERROR, function(_) {
			text("MOVIE REFUSED");
		});
		info.addEventListener(flash.events.SecurityErrorEvent.SECURITY_ERROR, function(_) {
			text("MOVIE SECURITY ERROR");
		});
		flash.Lib.current.addChild(loader);
		loader.load(new flash.net.URLRequest(movieUrl));
	}

	static function check(what:String, got:Dynamic, expected:Dynamic) {
		if (got != expected) {
			failures.push(what + ": got [" + Std.string(got) + "]");
		}
	}

	static function echo(app:Dynamic) {
		// Every character the wire format escapes, a line break, and text beyond ASCII.
		var tricky = "a,b \"q\" & @ <x> \\ /\nline2 \u00FC\u20AC\u{1F600}'";
		check("argument and answer", app.getGlobalVar(tricky), "value of " + tricky);
		check("command-line word", app.getCMDParams(2), tricky);
		check("missing variable", app.getGlobalVar("no such"), "kiv_notfound");
		var names:Dynamic = app.getFormNames();
		check("array answer", Std.isOfType(names, Array) ? names.join("|") : names, "main");
		check("undefined answer", app.getCMDParams(99), "");
		check("library file", Kiv.api.Application.Library.extractToVar("hello.txt"), "Hello, library\n");
		check("screen width constant", Kiv.api.System.screenWidth > 0, true);
		check("reserved answer raw", Kiv.call("kiv.hasEI", ["null"]), "yes");
		// The value kinds the host's commands do not all produce, through the same decoder.
		check("number", Wire.decode("-12.5"), -12.5);
		check("true", Wire.decode("true"), true);
		check("null", Wire.decode("null"), null);
		check("string escapes", Wire.decode("\"a\\nb\\u0041@q@\""), "a\nbA\"");
		var o:Dynamic = Wire.decode("{\"k\": [1, \"two\"], \"d\": #86400000#}");
		check("object", o.k[1], "two");
		check("date", (o.d : Date).getTime(), 86400000.0);
		check("comment", Wire.decode("/* c */ // d\n 7"), 7);
		check("xml", Wire.decode("<*><a/></*>"), "<a/>");
		check("undefined", Wire.decode("?"), null);
		app.settitle(failures.length == 0 ? "PASS" : "FAIL " + failures.join("; "));
		app.exit();
	}
}
