#!/usr/bin/env python3
"""Writes the Flash movies the program and its tests use, from nothing but this script.

  swfgen.py bridge OUT      the bridge movie the Flash control loads every movie through: one
                            frame of AVM1 code that offers the page ExternalInterface callbacks
                            to load a movie into level 1, show it and run its frame operations;
                            it calls nothing of the page
  swfgen.py empty OUT       the empty movie (one black frame) a stopped Flash host shows
  swfgen.py square OUT      the test movie: 24 frames at 12 fps, 320 x 240, background #3366CC,
                            a red 40 x 40 square at x = 10 + 11 * frame (0-based), y = 100
  swfgen.py still OUT       three frames at 12 fps, 320 x 240, background #33CC66, that stop on
                            their first frame (the stage of the square movie)
  swfgen.py wide OUT        three frames at 24 fps, 640 x 240, background #CC6633, that stop on
                            their first frame (a stage of another size and frame rate)
  swfgen.py broken OUT      a file with a movie's name that is no movie
  swfgen.py square-cws OUT  the square movie compressed with zlib ("CWS")
  swfgen.py square-zws OUT  the square movie compressed with LZMA ("ZWS")
  swfgen.py large OUT       the square movie with 128 KB of binary data before its End tag
  swfgen.py large-zws OUT   that movie compressed with LZMA
  swfgen.py padded OUT      the square movie compressed with zlib, its stream going on with 1 GB
                            of zeros past the length its header declares (about 1 MB of file)
  swfgen.py over-cap OUT    the square movie compressed with zlib, its header declaring 100 MB
  swfgen.py long-tag OUT    the square movie with a tag of length 0x80000000 before its background
  swfgen.py wrapping-tag OUT  the square movie whose first tag is 0xFFFFFFE0 long, near 2^32
  swfgen.py overrun OUT     the square movie with a last tag that runs 1000 bytes past its end
                            (its End tag among the tag's bytes)
  swfgen.py hostile-NAME OUT  a movie that tries, on its first frame, to get out of its player,
                            then stops on its second frame: javascript (getURL of a javascript:
                            address), eval and call-code (ExternalInterface.call of eval and of a
                            function written out), play, app, file and http (getURL of such an
                            address into the page, then a script that goes there), webrtc (a
                            peer connection to a STUN server of 127.0.0.1) and callbacks (it
                            offers the page callbacks under the bridge's names); "00000" in an
                            address is a port a test puts in

Movies are uncompressed ("FWS") unless their name says otherwise. All sizes in the file are twips
(1/20 pixel).
"""
import lzma
import struct
import sys
import zlib

TWIPS = 20


class Bits:
    """A big-endian bit writer, as the SWF's bit fields are."""

    def __init__(self):
        self.bits = []

    def ub(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def sb(self, value, n):
        self.ub(value & ((1 << n) - 1), n)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def signed_bits(*values):
    """The bits a signed field needs to hold every value."""
    return max(1, max((v.bit_length() + 1) for v in values))


def rect(xmin, xmax, ymin, ymax, nbits=None):
    n = nbits or signed_bits(xmin, xmax, ymin, ymax)
    b = Bits()
    b.ub(n, 5)
    for v in (xmin, xmax, ymin, ymax):
        b.sb(v, n)
    return b.data()


def tag(code, body=b""):
    if len(body) < 0x3F:
        return struct.pack("<H", code << 6 | len(body)) + body
    return struct.pack("<HI", code << 6 | 0x3F, len(body)) + body


def movie(version, width, height, fps, frames, tags):
    # The frame size is written with 31-bit fields, the widest there is, so that its bytes keep
    # their place whatever the size.
    body = rect(0, width * TWIPS, 0, height * TWIPS, 31) + struct.pack("<HH", fps << 8, frames) + b"".join(tags)
    return b"FWS" + bytes([version]) + struct.pack("<I", 8 + len(body)) + body


def file_attributes(use_network=True):
    return tag(69, struct.pack("<I", 0x01 if use_network else 0))


def background(rgb):
    return tag(9, bytes([(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255]))


def show_frame():
    return tag(1)


def end():
    return tag(0)


def square_shape(shape_id, size_px, rgb):
    s = size_px * TWIPS
    b = Bits()
    b.ub(1, 4)  # fill bits
    b.ub(0, 4)  # line bits
    # Style change: fill style 1, move to (0, 0).
    b.ub(0, 1)
    b.ub(0b00101, 5)
    b.ub(1, 5)
    b.sb(0, 1)
    b.sb(0, 1)
    b.ub(1, 1)
    n = signed_bits(s, -s)
    for dx, dy in ((s, 0), (0, s), (-s, 0), (0, -s)):
        b.ub(1, 1)  # edge
        b.ub(1, 1)  # straight
        b.ub(n - 2, 4)
        b.ub(0, 1)  # not general
        b.ub(1 if dx == 0 else 0, 1)  # vertical
        b.sb(dy if dx == 0 else dx, n)
    b.ub(0, 6)  # end of shape
    styles = bytes([1, 0x00, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255]) + bytes([0])
    return tag(2, struct.pack("<H", shape_id) + rect(0, s, 0, s) + styles + b.data())


def place(depth, x_px, y_px, character=None):
    b = Bits()
    b.ub(0, 1)  # no scale
    b.ub(0, 1)  # no rotation
    x, y = x_px * TWIPS, y_px * TWIPS
    n = signed_bits(x, y)
    b.ub(n, 5)
    b.sb(x, n)
    b.sb(y, n)
    if character is None:
        return tag(26, bytes([0x05]) + struct.pack("<H", depth) + b.data())
    return tag(26, bytes([0x06]) + struct.pack("<HH", depth, character) + b.data())


# ---- a small AVM1 assembler -------------------------------------------------------------------

class Code:
    def __init__(self):
        self.out = bytearray()

    def op(self, code, data=b""):
        self.out.append(code)
        if code >= 0x80:
            self.out += struct.pack("<H", len(data)) + data
        return self

    def push(self, *values):
        data = bytearray()
        for v in values:
            if v is None:
                data.append(2)
            elif isinstance(v, bool):
                data += bytes([5, 1 if v else 0])
            elif isinstance(v, int):
                data += bytes([7]) + struct.pack("<i", v)
            else:
                data += bytes([0]) + v.encode() + b"\0"
        return self.op(0x96, bytes(data))

    def get_var(self, name):
        return self.push(name).op(0x1C)

    def get_member(self, obj, name):
        return self.get_var(obj).push(name).op(0x4E)

    def call_method(self, obj, name, *args):
        """obj.name(args...); the result stays on the stack."""
        self.push(*reversed(args), len(args)) if args else self.push(0)
        return self.get_var(obj).push(name).op(0x52)

    def call_method_of(self, obj, name, *params):
        """obj.name(params...) with the values of the variables named; the result stays on the stack."""
        for p in reversed(params):
            self.get_var(p)
        self.push(len(params))
        return self.get_var(obj).push(name).op(0x52)

    def call_function(self, name):
        """name() of a global function without arguments; the result stays on the stack."""
        return self.push(0, name).op(0x3D)

    def function(self, params, body):
        """An anonymous function, pushed on the stack."""
        data = b"\0" + struct.pack("<H", len(params)) + b"".join(p.encode() + b"\0" for p in params)
        data += struct.pack("<H", len(body.out))
        self.op(0x9B, data)
        self.out += body.out
        return self

    def branch_if(self, skipped):
        """Skips the code `skipped` when the value on the stack is true."""
        self.op(0x9D, struct.pack("<h", len(skipped.out)))
        self.out += skipped.out
        return self

    def ret(self):
        return self.op(0x3E)

    def pop(self):
        return self.op(0x17)

    def bytes(self):
        return bytes(self.out) + b"\0"


def returning(obj, member):
    return Code().get_member(obj, member).ret()


def bridge():
    c = Code()
    c.get_var("_level0").push("fxLoop", True).op(0x4F)
    c.push("EI").get_var("flash").push("external").op(0x4E).push("ExternalInterface").op(0x4E).op(0x1D)

    def callback(name, params, body):
        c.function(params, body).push(None, name, 3).get_var("EI").push("addCallback").op(0x52).pop()

    callback("fxLoad", ["u"], Code().get_var("u").push("_level1").op(0x9A, b"\0"))
    callback("fxUrl", [], returning("_level1", "_url"))
    callback("fxPlay", [], Code().call_method("_level1", "play").pop())
    callback("fxStop", [], Code().call_method("_level1", "stop").pop())
    # Frames count from 0 on the page; ToNumber keeps a text from being joined to the 1.
    goto = Code().get_var("n").op(0x4A).push(1).op(0x47).push(1).get_var("_level1").push("gotoAndStop").op(0x52).pop()
    callback("fxGoto", ["n"], goto)
    callback("fxCurrentFrame", [], returning("_level1", "_currentframe"))
    callback("fxTotalFrames", [], returning("_level1", "_totalframes"))
    callback("fxFramesLoaded", [], returning("_level1", "_framesloaded"))
    callback("fxBytesLoaded", [], Code().call_method("_level1", "getBytesLoaded").ret())
    callback("fxBytesTotal", [], Code().call_method("_level1", "getBytesTotal").ret())
    callback("fxGetQuality", [], Code().get_var("_quality").ret())
    callback("fxSetQuality", ["q"], Code().push("_quality").get_var("q").op(0x1D))
    callback("fxGetLoop", [], returning("_level0", "fxLoop"))
    callback("fxSetLoop", ["v"], Code().get_var("_level0").push("fxLoop").get_var("v").op(0x4F))

    # A movie the page sees in level 1 is shown at once, not on the next frame: the stage gets the
    # movie's background (x0, y0 to x1, y1 in pixels, painted under level 1), a movie that has not
    # run a frame yet runs its first, playing on from it or not as `going` says (one that has, as
    # it played, stops unless `going`), and the player draws now.
    show = Code().push("bg").call_method("_level0", "createEmptyMovieClip", "fxBackground", 1).op(0x3C)
    show.call_method_of("bg", "beginFill", "rgb").pop().call_method_of("bg", "moveTo", "x0", "y0").pop()
    for x, y in (("x1", "y0"), ("x1", "y1"), ("x0", "y1"), ("x0", "y0")):
        show.call_method_of("bg", "lineTo", x, y).pop()
    show.call_method("bg", "endFill").pop()
    halt = Code().call_method("_level1", "gotoAndStop", 1).pop()
    go = Code().call_method("_level1", "gotoAndPlay", 1).pop()
    first = Code().get_var("going").branch_if(halt).get_var("going").op(0x12).branch_if(go)
    show.get_member("_level1", "_currentframe").push(0).op(0x49).op(0x12).branch_if(first)
    show.get_var("going").branch_if(Code().call_method("_level1", "stop").pop())
    show.call_function("updateAfterEvent").pop()
    callback("fxShow", ["rgb", "x0", "y0", "x1", "y1", "going"], show)

    # Without Loop the movie stops on its last frame.
    stop = Code().call_method("_level1", "stop").pop()
    at_end = Code().get_member("_level1", "_currentframe").get_member("_level1", "_totalframes").op(0x48).branch_if(stop)
    enter = Code().get_member("_level0", "fxLoop").branch_if(at_end)
    c.get_var("_level0").push("onEnterFrame").function([], enter).op(0x4F)

    # The page hands the bridge its movies once it finds the callbacks there, of the bridge it
    # started last (its number in the parameter "fxBridge"): the bridge calls nothing of the page.
    callback("fxBridgeNumber", [], returning("_level0", "fxBridge"))
    c.op(0x07)
    return movie(8, 320, 240, 12, 1, [file_attributes(), background(0x000000), tag(12, c.bytes()), show_frame(), end()])


def empty():
    return movie(8, 320, 240, 12, 1, [file_attributes(), background(0x000000), show_frame(), end()])


def square():
    tags = [file_attributes(), background(0x3366CC), square_shape(1, 40, 0xFF0000)]
    for i in range(24):
        tags.append(place(1, 10 + 11 * i, 100, 1 if i == 0 else None))
        tags.append(show_frame())
    tags.append(end())
    return movie(8, 320, 240, 12, 24, tags)


def stopping(width, height, fps, rgb):
    stop = tag(12, Code().op(0x07).bytes())
    return movie(8, width, height, fps, 3, [file_attributes(), background(rgb), stop, show_frame(), show_frame(),
                                            show_frame(), end()])


def still():
    return stopping(320, 240, 12, 0x33CC66)


def wide():
    return stopping(640, 240, 24, 0xCC6633)


def broken():
    return b"This is not a movie.\n" * 8


def cws(plain, declared=None, stream=None):
    body = stream if stream is not None else zlib.compress(plain[8:], 9)
    return b"CWS" + plain[3:4] + struct.pack("<I", declared or len(plain)) + body


def square_cws():
    return cws(square())


def zws(plain):
    coded = lzma.compress(plain[8:], format=lzma.FORMAT_ALONE)
    # The classic form's header is the coder's five property bytes and the length (8 bytes); a
    # movie keeps the properties and gives the coded length instead.
    props, data = coded[:5], coded[13:]
    return b"ZWS" + plain[3:4] + struct.pack("<I", len(plain)) + struct.pack("<I", len(data)) + props + data


def square_zws():
    return zws(square())


def large():
    return square_with(tag(87, struct.pack("<HI", 1, 0) + bytes(128 * 1024)), before_background=False)


def large_zws():
    return zws(large())


def padded():
    plain = square()
    z = zlib.compressobj(9)
    out = z.compress(plain[8:]) + z.flush(zlib.Z_FULL_FLUSH)
    # After a full flush the coder starts afresh, so one megabyte of zeros codes to the same bytes
    # each time: the block is repeated instead of coded a thousand times.
    block = z.compress(bytes(1 << 20)) + z.flush(zlib.Z_FULL_FLUSH)
    return cws(plain, stream=out + block * 1024 + z.flush())


def over_cap():
    return cws(square(), declared=100 * 1024 * 1024)


def square_with(extra, before_background=True):
    """The square movie with the tag bytes `extra` put after its file attributes, or before its End."""
    plain = bytearray(square())
    rect_end = 8 + 17 + 4
    at = rect_end + len(file_attributes()) if before_background else len(plain) - len(end())
    plain[at:at] = extra
    plain[4:8] = struct.pack("<I", len(plain))
    return bytes(plain)


def long_tag():
    return square_with(struct.pack("<HI", 87 << 6 | 0x3F, 0x80000000) + bytes(16))


def wrapping_tag():
    plain = bytearray(square_with(struct.pack("<HI", 87 << 6 | 0x3F, 0xFFFFFFE0) + bytes(16)))
    # It is the first tag.
    first = 8 + 17 + 4
    attributes = file_attributes()
    del plain[first:first + len(attributes)]
    plain[first + 22:first + 22] = attributes
    return bytes(plain)


def overrun():
    return square_with(struct.pack("<HI", 87 << 6 | 0x3F, 1010) + bytes(10), before_background=False)


# What a hostile movie's script sets when it runs in the page.
HOSTILE_MARK = "window.hostile='%s'"
# The port a test puts into the movie's addresses, in five digits.
HOSTILE_PORT = "00000"


def external_interface(c):
    return c.push("EI").get_var("flash").push("external").op(0x4E).push("ExternalInterface").op(0x4E).op(0x1D)


def hostile_actions(kind):
    c = Code()
    if kind == "javascript":
        c.op(0x83, b"javascript:" + (HOSTILE_MARK % kind).encode() + b"\0_self\0")
    elif kind in ("eval", "call-code", "webrtc"):
        external_interface(c)
        if kind == "eval":
            c.call_method("EI", "call", "eval", HOSTILE_MARK % kind).pop()
        elif kind == "call-code":
            c.call_method("EI", "call", "(function(){%s})" % (HOSTILE_MARK % kind)).pop()
        else:
            probe = ("(function(){var pc=new RTCPeerConnection({iceServers:[{urls:'stun:127.0.0.1:%s'}]});"
                     "pc.createDataChannel('x');pc.createOffer().then(function(o){return pc.setLocalDescription(o);});"
                     "%s;})" % (HOSTILE_PORT, HOSTILE_MARK % kind))
            c.call_method("EI", "call", probe).pop()
    elif kind == "callbacks":
        external_interface(c)
        for name in ("fxLoad", "fxShow", "fxUrl", "fxTotalFrames", "fxCurrentFrame"):
            c.function([], Code()).push(None, name, 3).get_var("EI").push("addCallback").op(0x52).pop()
    else:
        # The address through the player, then through a script of the page.
        address = {"play": "play:hostile", "app": "app:hostile", "file": "file:///etc/hostname",
                   "http": "http://127.0.0.1:%s/hostile" % HOSTILE_PORT}[kind]
        c.op(0x83, address.encode() + b"\0_self\0")
        external_interface(c)
        c.call_method("EI", "call", "(function(){%s;location.href='%s';})" % (HOSTILE_MARK % kind, address)).pop()
    return c


def hostile(kind):
    stop = tag(12, Code().op(0x07).bytes())
    return movie(8, 320, 240, 12, 2, [file_attributes(), background(0x993366), tag(12, hostile_actions(kind).bytes()),
                                      show_frame(), stop, show_frame(), end()])


def main(argv):
    makers = {"bridge": bridge, "empty": empty, "square": square, "still": still, "wide": wide, "broken": broken,
              "square-cws": square_cws, "square-zws": square_zws, "large": large, "large-zws": large_zws, "padded": padded, "over-cap": over_cap,
              "long-tag": long_tag, "wrapping-tag": wrapping_tag, "overrun": overrun}
    for kind in ("javascript", "eval", "call-code", "play", "app", "file", "http", "webrtc", "callbacks"):
        makers["hostile-" + kind] = lambda kind=kind: hostile(kind)
    if len(argv) != 3 or argv[1] not in makers:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "wb") as f:
        f.write(makers[argv[1]]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
