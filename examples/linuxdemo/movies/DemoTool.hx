import flash.display.Sprite;
import flash.text.TextField;
import flash.text.TextFormat;
import kiv.Kiv;
import kiv.KivEvent;

/** The demo's second form: the form list and a timer of its own that spins a square. **/
class DemoTool {
	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		var info = new TextField();
		info.defaultTextFormat = new TextFormat("_sans", 13, 0x264653);
		info.width = 240;
		info.height = 160;
		info.x = 10;
		info.y = 10;
		info.wordWrap = true;
		flash.Lib.current.addChild(info);
		var square = new Sprite();
		square.graphics.beginFill(0xE76F51);
		square.graphics.drawRect(-40, -40, 80, 80);
		square.graphics.endFill();
		square.x = 130;
		square.y = 250;
		flash.Lib.current.addChild(square);
		if (!Kiv.initialise()) {
			info.text = "No host.";
			return;
		}
		var names = [for (entry in Kiv.formList.split("<{!z!!}>")) if (entry != "") entry.split("<{!z!}>")[0]];
		info.text = "Second form (" + Kiv.formId + ")\nForms: " + names.join(", ")
			+ "\n\nTimer 2 turns the square every 100 ms.";
		Kiv.addEventListener("Application.Timer", "Timer2", function(e:KivEvent) {
			square.rotation += 6;
		});
		Kiv.api.Application.Timer.start(2, 100, "true");
	}
}
