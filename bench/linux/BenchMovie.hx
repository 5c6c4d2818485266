import flash.external.ExternalInterface;

/**
	The movie the Linux benchmarks play. At its first frame it stamps the page's title with the
	page's clock ("first <ms since the page's time origin> <epoch ms>"); with a host and the word
	"roundtrip" it then times 10,000 calls of a trivial command against 10,000 calls of a trivial
	script function and stamps the title with both.
**/
class BenchMovie {
	static inline var CALLS = 10000;

	static function stamp(text:String) {
		ExternalInterface.call("(function (t) { document.title = t; })", text);
	}

	static function main() {
		var now:Float = ExternalInterface.call("(function () { return Date.now(); })");
		stamp("first " + Std.string(now));
		var id:String = flash.Lib.current.loaderInfo.parameters.kivFormId;
		var probe:Dynamic = ExternalInterface.call("kiv.hasEI", id, "null");
		if (probe == null) {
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
