import kiv.Kiv;

/**
	The movie of the Linux host's file tests. Application argument 1 is a list of URLs joined by
	"|", loaded one after the other: movies and pictures with a Loader (each shown 50 pixels right
	of the one before), anything else as text. Argument 2, when given, is "NAME>PATH": the library
	file NAME is extracted to PATH first. The title then reports one result per URL ("TEXT ...",
	"SHOWN WxH" (its own size), "IOERROR", "SECURITY") joined by ";". Without the host (a bare page) it shows
	pics/red.png.
**/
class FilesTest {
	static var results:Array<String> = [];
	static var shown = 0;

	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		stage.align = flash.display.StageAlign.TOP_LEFT;
		if (!Kiv.initialise()) {
			next(["pics/red.png"], 0, function() {});
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		var list:String = app.getCMDParams(1);
		var extract:String = app.getCMDParams(2);
		if (extract != null && extract.indexOf(">") > 0) {
			var parts = extract.split(">");
			app.Library.extractToFile(parts[0], parts[1]);
			results.push("EXTRACTED");
		}
		next(list.split("|"), 0, function() {
			app.settitle(results.join(";"));
		});
	}

	static function isPicture(url:String):Bool {
		var path = url.split("?")[0].split("#")[0].toLowerCase();
		return StringTools.endsWith(path, ".swf") || StringTools.endsWith(path, ".png");
	}

	static function next(urls:Array<String>, at:Int, done:Void->Void) {
		if (at >= urls.length) {
			done();
			return;
		}
		var url = urls[at];
		var report = function(text:String) {
			results.push(text);
			next(urls, at + 1, done);
		};
		if (isPicture(url)) {
			var loader = new flash.display.Loader();
			var info = loader.contentLoaderInfo;
			info.addEventListener(flash.events.Event.INIT, function(_) {
				report("SHOWN " + info.width + "x" + info.height);
			});
			info.addEventListener(flash.events.IOErrorEvent.IO_ERROR, function(_) {
				report("IOERROR");
			});
			info.addEventListener(flash.events.SecurityErrorEvent.SECURITY_ERROR, function(_) {
				report("SECURITY");
			});
			loader.x = 50 * shown++;
			flash.Lib.current.addChild(loader);
			loader.load(new flash.net.URLRequest(url));
		} else {
			var data = new flash.net.URLLoader();
			data.addEventListener(flash.events.Event.COMPLETE, function(_) {
				report("TEXT " + StringTools.trim(Std.string(data.data)));
			});
			data.addEventListener(flash.events.IOErrorEvent.IO_ERROR, function(_) {
				report("IOERROR");
			});
			data.addEventListener(flash.events.SecurityErrorEvent.SECURITY_ERROR, function(_) {
				report("SECURITY");
			});
			data.load(new flash.net.URLRequest(url));
		}
	}
}
