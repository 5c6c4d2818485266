import kiv.Kiv;
import kiv.Wire;

/**
	The movie of the web-process tests. The first application argument names what it does:
	"count" counts the application's runs in a local SharedObject and reports "COUNT n", then ends
	the run; "forms" reports "FRAME <form id> <the form's name as the host knows the caller>" on
	its first frame in every form and keeps playing.
**/
class ProcessTest {
	static function main() {
		var stage = flash.Lib.current.stage;
		stage.scaleMode = flash.display.StageScaleMode.NO_SCALE;
		if (!Kiv.initialise()) {
			return;
		}
		var app:Dynamic = Kiv.api.Application;
		var mode:String = app.getCMDParams(1);
		switch (mode) {
			case "count":
				var shared = flash.net.SharedObject.getLocal("runs");
				var runs:Int = shared.data.runs == null ? 0 : shared.data.runs;
				runs++;
				shared.data.runs = runs;
				var outcome:String = Std.string(shared.flush());
				app.settitle("COUNT " + runs + " " + outcome);
				app.exit();
			case "forms":
				app.settitle("FRAME " + Kiv.formId + " " + thisForm());
			default:
				app.settitle("READY");
		}
	}

	// The form the host takes the caller for: the one its form list marks.
	static function thisForm():String {
		if (Kiv.formList == null) {
			return "none";
		}
		for (entry in Kiv.formList.split(Wire.ENTRY_END)) {
			var fields = entry.split(Wire.PROPERTY_END);
			if (fields.length > 2 && fields[2] == "thisForm") {
				return fields[0];
			}
		}
		return "none";
	}
}
