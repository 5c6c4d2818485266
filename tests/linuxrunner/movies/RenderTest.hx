import flash.display.GradientType;
import flash.display.InterpolationMethod;
import flash.display.Shape;
import flash.display.SpreadMethod;
import flash.filters.DropShadowFilter;
import flash.geom.Matrix;
import flash.text.TextField;
import flash.text.TextFormat;

/**
	What only a full renderer and the system's fonts draw, all in the first frame so that a
	page without the bridge shows the same: a square with a hard drop shadow, a radial gradient
	with its focal point off centre, and device text beyond Latin. A spinning bar in the corner
	keeps the player drawing at the stage's frame rate, for measurements, and reports the rate it
	reaches when the bridge is there.
**/
class RenderTest {
	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		var root = flash.Lib.current;

		var square = new Shape();
		square.graphics.beginFill(0x3366CC);
		square.graphics.drawRect(10, 10, 40, 40);
		square.graphics.endFill();
		square.filters = [new DropShadowFilter(10, 45, 0x000000, 1, 0, 0, 1, 1)];
		root.addChild(square);

		var gradient = new Shape();
		var box = new Matrix();
		box.createGradientBox(160, 80, 0, 100, 10);
		gradient.graphics.beginGradientFill(GradientType.RADIAL, [0xFF0000, 0x0000FF], [1, 1], [0, 255], box,
			SpreadMethod.PAD, InterpolationMethod.RGB, 0.9);
		gradient.graphics.drawRect(100, 10, 160, 80);
		gradient.graphics.endFill();
		root.addChild(gradient);

		addText(root, "_sans", 110);
		addText(root, "Arial", 160);

		var bar = new Shape();
		bar.graphics.beginFill(0x33AA33);
		bar.graphics.drawRect(-15, -3, 30, 6);
		bar.graphics.endFill();
		bar.x = 275;
		bar.y = 215;
		root.addChild(bar);
		// With the bridge, the frame rate it reaches, every 120 frames, as the window title.
		var app:Dynamic = kiv.Kiv.initialise() ? kiv.Kiv.api.Application : null;
		var frames = 0;
		var since = flash.Lib.getTimer();
		root.addEventListener(flash.events.Event.ENTER_FRAME, function(_) {
			bar.rotation += 6;
			if (app != null && ++frames == 120) {
				var now = flash.Lib.getTimer();
				app.settitle("FPS " + Math.round(120000 / (now - since)));
				frames = 0;
				since = now;
			}
		});
	}

	static function addText(root:flash.display.Sprite, font:String, y:Int) {
		var field = new TextField();
		field.defaultTextFormat = new TextFormat(font, 30, 0x000000);
		field.x = 10;
		field.y = y;
		field.width = 220;
		field.height = 44;
		field.selectable = false;
		field.text = "\u65E5\u672C\u8A9E\u2713";
		root.addChild(field);
	}
}
