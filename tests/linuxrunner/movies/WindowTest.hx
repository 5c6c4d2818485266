import flash.display.StageDisplayState;
import flash.events.Event;
import flash.events.FullScreenEvent;
import flash.events.MouseEvent;
import kiv.Kiv;

/**
	The movie of the window tests. It reports its stage as "STAGE <normal|full> <width>x<height>"
	in the window title each time that changes. The first application argument says what else it
	does: "size" nothing more; "click" goes full screen on a click, as a movie in a browser may;
	"switch" asks the application for full screen at once and to leave it on a click.
**/
class WindowTest {
	static var reported:String = "";

	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		if (!Kiv.initialise()) {
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		var mode:String = app.getCMDParams(1);
		// Something under the pointer everywhere, so that a click anywhere reaches the stage.
		var cover = new flash.display.Sprite();
		cover.graphics.beginFill(0x3366CC);
		cover.graphics.drawRect(0, 0, 4000, 4000);
		cover.graphics.endFill();
		flash.Lib.current.addChild(cover);
		var frames = 0;
		stage.addEventListener(Event.ENTER_FRAME, function(_) {
			frames++;
			if (frames == 3 && mode == "switch") {
				app.switchFullScreen("true");
			}
			report(app);
		});
		stage.addEventListener(FullScreenEvent.FULL_SCREEN, function(_) report(app));
		stage.addEventListener(MouseEvent.MOUSE_DOWN, function(_) {
			if (mode == "click") {
				stage.displayState = StageDisplayState.FULL_SCREEN;
			} else if (mode == "switch") {
				app.switchFullScreen("false");
			}
		});
	}

	static function report(app:Dynamic) {
		var stage = flash.Lib.current.stage;
		if (stage.stageWidth <= 0) {
			return;
		}
		// Either full screen state counts: a movie that asks for one may be given the other.
		var state = stage.displayState == StageDisplayState.NORMAL ? "normal" : "full";
		var text = "STAGE " + state + " " + stage.stageWidth + "x" + stage.stageHeight;
		if (text != reported) {
			reported = text;
			app.settitle(text);
		}
	}
}
