/**
	A movie another movie loads from beside it: a green square, nothing else.
**/
class FilesChild {
	static function main() {
		var g = flash.Lib.current.graphics;
		g.beginFill(0x00FF00);
		g.drawRect(0, 0, 40, 40);
		g.endFill();
	}
}
