import flash.external.ExternalInterface;

/**
	The movie the Linux benchmarks play. At its first frame it stamps a title with the clock
	("first <epoch ms> <form>"): the window's through the host where there is one (a bridge page lets
	no movie run script of its own), the page's otherwise; with a host and the word
	"roundtrip" it then times 10,000 calls of a trivial command against 10,000 calls of a name
	that is no command, and stamps the title with both. Built with `-D animate` it also redraws
	and turns a figure every frame, for as long as it plays, to measure the player's cost.
**/
class BenchMovie {
	static inline var CALLS = 10000;

	static var id:String;
	static var hosted = false;

	static function stamp(text:String) {
		if (hosted) {
			ExternalInterface.call("kiv.Application.settitle", id, "<{kest}>\"" + text + "\"");
		} else {
			ExternalInterface.call("(function (t) { document.title = t; })", text);
		}
	}

	#if animate
	static function animate() {
		var figure = new flash.display.Sprite();
		figure.x = 160;
		figure.y = 120;
		flash.Lib.current.addChild(figure);
		var frame = 0;
		figure.addEventListener(flash.events.Event.ENTER_FRAME, function(_) {
			frame++;
			var g = figure.graphics;
			g.clear();
			for (i in 0...12) {
				g.beginFill((frame * 4 + i * 20) % 256 * 0x10101);
				g.drawRect(-100 + i * 8, -60 + (frame + i * 5) % 40, 60, 40);
				g.endFill();
			}
			figure.rotation = frame % 360;
		});
	}
	#end

	static function main() {
		#if animate
		animate();
		#end
		var now = Date.now().getTime();
		id = flash.Lib.current.loaderInfo.parameters.kivFormId;
		var probe:Dynamic = ExternalInterface.call("kiv.hasEI", id, "null");
		hosted = probe != null;
		// The form's own number too: a hosted movie's report lands in the main window's title.
		stamp("first " + Std.string(now) + " " + id);
		if (!hosted) {
			return;
		}
		var mode:Dynamic = ExternalInterface.call("kiv.Application.getCMDParams", id, "<{kest}>\"1\"");
		if (mode != "\"roundtrip\"") {
			return;
		}
		var params = "<{kest}>\"1\"";
		var t0 = flash.Lib.getTimer();
		for (i in 0...CALLS) {
			ExternalInterface.call("kiv.Application.getCMDParams", id, params);
		}
		var t1 = flash.Lib.getTimer();
		for (i in 0...CALLS) {
			ExternalInterface.call("String", id, params);
		}
		var t2 = flash.Lib.getTimer();
		stamp("roundtrip host=" + (t1 - t0) + " script=" + (t2 - t1));
	}
}
