import kiv.Kiv;
import kiv.KivEvent;

/**
	The movie of the fscommand and trace tests. The first application argument names what it
	does; it reports by setting the window title.
**/
class VoiceTest {
	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		if (!Kiv.initialise()) {
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		var mode:String = app.getCMDParams(1);
		switch (mode) {
			case "quit":
				flash.Lib.fscommand("quit", "");
			case "quitasked":
				app.enableExitHandler();
				Kiv.api.Application.onAppExit = function(e:KivEvent) {
					app.settitle("APPEXIT " + e.get("status"));
					app.exit();
				};
				app.settitle("READY");
				flash.Lib.fscommand("quit", "");
			case "commands":
				// fscommand(WORD2, WORD3), fscommand(WORD4, WORD5), ...; then the title says they
				// came back.
				var i = 2;
				while (app.getCMDParams(i) != "") {
					flash.Lib.fscommand(app.getCMDParams(i), app.getCMDParams(i + 1));
					i += 2;
				}
				app.settitle("SENT");
			case "trap":
				flash.Lib.fscommand("trapallkeys", "true");
				stage.addEventListener(flash.events.KeyboardEvent.KEY_DOWN, function(e:flash.events.KeyboardEvent) {
					app.settitle("KEY " + e.keyCode);
				});
				app.settitle("READY");
			case "forge":
				// What a movie could try through ExternalInterface to pass for the page's own note.
				var quit:Dynamic = flash.external.ExternalInterface.call("#kiv:fscommand", "0", "quit", "");
				var exec:Dynamic = flash.external.ExternalInterface.call("#kiv:fscommand", "0", "exec", app.getCMDParams(2));
				var trace:Dynamic = flash.external.ExternalInterface.call("#kiv:trace", "0", "forged trace");
				app.settitle("SURVIVED " + quit + " " + exec + " " + trace);
			case "trace":
				flash.Lib.trace("hello from as3");
				flash.Lib.trace("two\nlines");
				var long = "x";
				while (long.length < 5000) {
					long += long;
				}
				flash.Lib.trace(long);
				app.settitle("TRACED");
			case "traceflood":
				// 5000 traces of 20000 characters each: 100 MB of text if anyone kept it.
				var line = "z";
				while (line.length < 20000) {
					line += line;
				}
				line = line.substr(0, 20000);
				for (i in 0...5000) {
					flash.Lib.trace(line);
				}
				app.settitle("FLOODED");
			default:
				app.settitle("READY");
		}
	}
}
