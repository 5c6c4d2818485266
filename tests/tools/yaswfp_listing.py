#!/usr/bin/env python3
"""Lists the tags and AVM1 actions of a movie as python3-yaswfp reads them, one per line.

A reader apart from ours: exits 1 when the length field, a tag or an action record disagrees with
what the parser took from the file. yaswfp knows no Push of undefined (type 3, a type byte without
a value), which is added here; it reads doubles in plain byte order, so the movies given to it push
none.
"""
import sys

from yaswfp import swfparser
from yaswfp.helpers import (unpack_double, unpack_float, unpack_ui8, unpack_ui16,
                            unpack_ui32)

PUSH_TYPES = {0: "string", 1: "float", 2: "null", 3: "undefined", 4: "register", 5: "boolean",
              6: "double", 7: "integer", 8: "constant8", 9: "constant16"}


class Parser(swfparser.SWFParser):
    """yaswfp without DoInitAction would skip its actions unread, and stops at undefined."""

    def _handle_actionpush(self, length):
        readers = {
            0: self._get_struct_string,
            1: lambda: unpack_float(self._src),
            2: lambda: None,
            3: lambda: None,
            4: lambda: unpack_ui8(self._src),
            5: lambda: unpack_ui8(self._src),
            6: lambda: unpack_double(self._src),
            7: lambda: unpack_ui32(self._src),
            8: lambda: unpack_ui8(self._src),
            9: lambda: unpack_ui16(self._src),
        }
        end = self._src.tell() + length
        while self._src.tell() < end:
            obj = swfparser._make_object("ActionPush")
            obj.Type = unpack_ui8(self._src)
            obj.Value = readers[obj.Type]()
            yield obj

    def _handle_tag_doinitaction(self):
        obj = swfparser._make_object("DoInitAction")
        obj.SpriteID = unpack_ui16(self._src)
        obj.Actions = self._generic_action_parser()
        return obj


class Unreadable(Exception):
    pass


def describe_action(action):
    name = action.name[len("Action"):] if action.name.startswith("Action") else action.name
    if type(action).__name__ == "UnknownAction":
        return "{} ({} bytes unread)".format(name, len(action.raw_payload))
    if name == "Push":
        return "Push " + PUSH_TYPES[action.Type]
    if name == "ConstantPool":
        return "ConstantPool " + ", ".join(action.ConstantPool)
    if name == "DefineFunction":
        params = [getattr(action, "param{}".format(i)) for i in range(1, action.NumParams + 1)]
        return "DefineFunction {}({}) {} bytes".format(
            action.FunctionName, ", ".join(params), action.CodeSize)
    if name == "DefineFunction2":
        params = ["r{}:{}".format(p.Register, p.ParamName) for p in action.Parameters]
        return "DefineFunction2 {}({}) registers {} {} bytes".format(
            action.FunctionName, ", ".join(params), action.RegisterCount, action.CodeSize)
    if name == "If":
        return "If {}".format(action.BranchOffset)
    if name == "GetURL":
        return "GetURL {} {}".format(action.UrlString, action.TargetString)
    return name


def list_tags(tags, indent, out):
    for tag in tags:
        kind = type(tag).__name__
        if kind == "FailingObject":
            raise Unreadable("tag {} does not match its length".format(tag.name))
        line = indent + tag.name
        if tag.name == "FileAttributes":
            line += " UseNetwork={} HasMetadata={} ActionScript3={}".format(
                tag.UseNetwork, tag.HasMetadata, tag.ActionScript3)
        elif tag.name == "SetBackgroundColor":
            line += " #{:02X}{:02X}{:02X}".format(*tag.BackgroundColor)
        elif tag.name == "FrameLabel":
            line += " " + tag.Name
        elif tag.name == "DoInitAction":
            line += " sprite {}".format(tag.SpriteID)
        elif tag.name == "DefineSprite":
            line += " {} frames {}".format(tag.CharacterID, tag.FrameCount)
        out.append(line)
        for action in getattr(tag, "Actions", []):
            out.append(indent + "  " + describe_action(action))
        if tag.name == "DefineSprite":
            list_tags(tag.ControlTags, indent + "  ", out)
            out.append(indent + "  End")


def main():
    if len(sys.argv) != 2:
        print("usage: yaswfp_listing.py FILE.swf", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as movie:
        data = movie.read()
    with open(sys.argv[1], "rb") as movie:
        parser = Parser(movie)
        end = parser._src.tell()
    header = parser.header
    out = ["{} version {} length {} frames {}".format(
        header.Signature, header.Version, header.FileLength, header.FrameCount)]
    try:
        if header.Signature not in ("FWS", "CWS"):
            raise Unreadable("no SWF signature")
        if header.Signature == "FWS" and (header.FileLength != len(data) or end != len(data)):
            raise Unreadable("length field {}, file {} bytes, parser stopped at {}".format(
                header.FileLength, len(data), end))
        list_tags(parser.tags, "", out)
    except Unreadable as problem:
        print("unreadable: {}".format(problem), file=sys.stderr)
        return 1
    out.append("End")
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
