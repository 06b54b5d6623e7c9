"""Reads the program's archives (docs/formats/archive.md): the level states of a save slot (BINARY or
BIN_SAFE), its global data "savedat.sav" (BIN_SAFE) and its information "saveinfo.sav" (ASCII), so
that a test can look at the entries the game wrote.

    arc = archive_reader.read("saves/savegame1/DEMO_LEVEL.sav")
    hero = arc.find(lambda c: c.class_name == "oCNpc" and c.value("npcInstance") == "PC_HERO")
    hero.value("trafoOSToWSPos")          # (x, y, z)
    arc.root.path("VobTree")              # a chunk by a path of chunk names ("a/b/c")

An archive is a tree of chunks (object chunks, plain chunks, references and nulls), each holding
entries (name, type, value) and further chunks in the order written. BIN_SAFE and ASCII name and
type every entry. BINARY stores bare payloads: its chunks carry their content as bytes, which
Chunk.decode turns into values by a list of entry types that the caller knows; a vob tree's
structure (its counts and vob objects) is known, so Archive.find walks a BINARY vob tree as well.

Every reader refuses what does not fit (ValueError), never reads beyond its data.
"""

import struct

TYPES = {1: "string", 2: "int", 3: "float", 4: "byte", 5: "word", 6: "bool", 7: "vec3", 8: "color", 9: "raw",
         10: "rawFloat", 11: "enum"}
OBJECT, REFERENCE, NULL, PLAIN, RAW = 0x20, 0x21, 0x22, 0x23, 0x24
KINDS = {OBJECT: "object", REFERENCE: "reference", NULL: "null", PLAIN: "plain", RAW: "raw"}


class Entry:
    def __init__(self, name, type_name, value):
        self.name, self.type, self.value = name, type_name, value

    def __repr__(self):
        return "%s=%s:%r" % (self.name, self.type, self.value)


class Chunk:
    """kind: "object", "plain", "reference", "null", "raw" or "root"; for objects also class_name,
    version, checksum and index (a reference's index names the object it stands for)."""

    def __init__(self, kind, name="", class_name="", version=0, checksum=0, index=-1):
        self.kind, self.name, self.class_name = kind, name, class_name
        self.version, self.checksum, self.index = version, checksum, index
        self.items = []  # Entry and Chunk, in the order written
        self.content = b""  # BINARY: the chunk's bytes, undecoded

    def entries(self):
        return [i for i in self.items if isinstance(i, Entry)]

    def chunks(self):
        return [i for i in self.items if isinstance(i, Chunk)]

    def values(self, name):
        """Every value of the entries of that name in this chunk (not in its chunks), in order."""
        return [e.value for e in self.entries() if e.name == name]

    def value(self, name, default=None):
        v = self.values(name)
        return v[0] if v else default

    def chunk(self, name):
        """The first chunk of that name among this chunk's chunks, or None."""
        for c in self.chunks():
            if c.name == name:
                return c
        return None

    def path(self, path):
        """A chunk by the names of the chunks leading to it, "a/b/c"; None when one is missing."""
        c = self
        for part in [p for p in path.split("/") if p]:
            c = c.chunk(part)
            if c is None:
                return None
        return c

    def walk(self):
        """This chunk and every chunk below it, depth first in the order written."""
        yield self
        for c in self.chunks():
            yield from c.walk()

    def decode(self, types):
        """BINARY: the leading payloads of the content read as entries of the given types (names of
        the table in docs/formats/archive.md); a list of values."""
        reader = _Bytes(self.content)
        return [_payload(reader, t) for t in types]

    def __repr__(self):
        return "[%s %s %s]" % (self.kind, self.name or "%", self.class_name)


class Archive:
    def __init__(self, header, mode, root, names):
        self.header, self.mode, self.root, self.names = header, mode, root, names

    @property
    def save_game(self):
        return self.header.get("saveGame") == "1"

    def find(self, test):
        """The first chunk (depth first, in the order written) for which test(chunk) holds."""
        for c in self.all():
            if test(c):
                return c
        return None

    def all(self):
        return self.root.walk()


class _Bytes:
    def __init__(self, data, start=0, end=None):
        self.data, self.pos, self.end = data, start, len(data) if end is None else end

    def take(self, n):
        if n < 0 or self.pos + n > self.end:
            raise ValueError("archive: %d bytes wanted at %d, the data ends at %d" % (n, self.pos, self.end))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def left(self):
        return self.end - self.pos


def _payload(r, t):
    if t == "string":
        n = r.u32()
        if n > 16 << 20:
            raise ValueError("archive: a string of %d bytes" % n)
        return r.take(n).decode("latin-1")
    if t in ("int", "bool", "enum"):
        return struct.unpack("<i", r.take(4))[0]
    if t == "float":
        return struct.unpack("<f", r.take(4))[0]
    if t == "byte":
        return r.u8()
    if t == "word":
        return r.u16()
    if t == "vec3":
        return struct.unpack("<3f", r.take(12))
    if t == "color":
        b, g, red, a = r.take(4)
        return (red, g, b, a)
    if t == "raw":
        return r.take(r.u32())
    if t == "rawFloat":
        n = r.u32()
        if n % 4:
            raise ValueError("archive: a float list of %d bytes" % n)
        return struct.unpack("<%df" % (n // 4), r.take(n))
    raise ValueError("archive: no entry type %r" % (t,))


def _header(data):
    """The header lines as a dict and the offset of the body."""
    pos = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    lines = []
    while True:
        nl = data.find(b"\n", pos)
        if nl < 0 or nl - pos > 258:
            raise ValueError("archive: the header has no END line")
        line = data[pos:nl].rstrip(b"\r \t").decode("latin-1")
        pos = nl + 1
        if line == "END":
            break
        lines.append(line)
    if len(lines) < 4 or lines[0] != "Yorvan Archive" or lines[1] != "ver 1":
        raise ValueError("archive: not an archive (%r)" % lines[:2])
    header = {"class": lines[2], "mode": lines[3]}
    for line in lines[4:]:
        key, _, value = line.partition(" ")
        header[key] = value
    return header, pos


def _binary(data, body, safe):
    top = _Bytes(data, body)
    top.u32()  # the object count
    table = top.u32()
    start = top.pos
    if table > top.left():
        raise ValueError("archive: the name table lies beyond the file")
    names_at = _Bytes(data, start + table)
    names = [names_at.take(names_at.u16()).decode("latin-1") for _ in range(names_at.u32())]

    def name(i):
        if i >= len(names):
            raise ValueError("archive: name %d of %d" % (i, len(names)))
        return names[i]

    def record(r, parent):
        """One record at r (its kind byte read by the caller); appended to parent."""
        kind = r.u8()
        nm = name(r.u16())
        if kind == OBJECT:
            cls, version, crc, index, size = name(r.u16()), r.u16(), r.u16(), r.u32(), r.u32()
            c = Chunk("object", nm, cls, version, crc, index)
        elif kind == PLAIN:
            version, size = r.u16(), r.u32()
            c = Chunk("plain", nm, version=version)
        elif kind == REFERENCE:
            c = Chunk("reference", nm, index=r.u32())
            size = None
        elif kind == NULL:
            c = Chunk("null", nm)
            size = None
        elif kind == RAW:
            c = Chunk("raw", nm)
            size = r.u32()
        else:
            raise ValueError("archive: no chunk at byte %d" % (r.pos - 1 - body))
        parent.items.append(c)
        if size is not None:
            content = _Bytes(data, r.pos, r.pos + size)
            if content.end > r.end:
                raise ValueError("archive: a chunk reaches beyond what holds it")
            r.pos += size
            c.content = data[content.pos:content.end]
            if safe and kind in (OBJECT, PLAIN):
                items(content, c)
        return c

    def items(r, parent):
        while r.left():
            kind = r.data[r.pos]
            if kind in KINDS:
                record(r, parent)
                continue
            t = r.u8()
            if t not in TYPES:
                raise ValueError("archive: unknown entry type %d at byte %d" % (t, r.pos - 1 - body))
            nm = name(r.u16())
            parent.items.append(Entry(nm, TYPES[t], _payload(r, TYPES[t])))

    root = Chunk("root")
    r = _Bytes(data, start, start + table)
    if safe:
        items(r, root)
    else:
        while r.left():
            record(r, root)
        for c in list(root.walk()):
            if c.kind == "object" and c.class_name in ("zCWorld", "oCWorld"):
                _binary_world(c, record)
    return root, names


def _binary_world(world, record):
    """A BINARY world: its chunks, and in its vob tree the counts and the vobs (pre-order: a count,
    then per vob the object and its count)."""
    r = _Bytes(world.content)
    while r.left() and r.data[r.pos] in KINDS:
        c = record(r, world)
        if c.kind == "plain" and c.name == "VobTree":
            tree = _Bytes(c.content)
            while tree.left() >= 4:
                c.items.append(Entry("childs", "int", _payload(tree, "int")))
                if tree.left():
                    record(tree, c)
        if c.kind == "plain" and c.name == "EndMarker":
            break  # the game world's own entries follow, bare payloads


def _text(data, body):
    root = Chunk("root")
    stack = [root]
    for line in data[body:].decode("latin-1").splitlines():
        t = line.strip(" \t\r")
        if not t or t.startswith(";") or t.startswith("{"):
            continue
        if t == "[]":
            if len(stack) < 2:
                raise ValueError("archive: a chunk closes that never opened")
            stack.pop()
            continue
        if t.startswith("[") and t.endswith("]"):
            words = t[1:-1].split()
            nm = "" if not words or words[0] == "%" else _unescape(words[0])
            if len(words) >= 3 and words[1] == "->":
                stack[-1].items.append(Chunk("reference", nm, index=int(words[2])))
            elif len(words) >= 2 and words[1] == "null":
                stack[-1].items.append(Chunk("null", nm))
            elif len(words) >= 2 and words[1] == "%":
                c = Chunk("plain", nm, version=int(words[2]) if len(words) > 2 else 0)
                stack[-1].items.append(c)
                stack.append(c)
            elif len(words) >= 2:
                c = Chunk("object", nm, words[1], int(words[2]) if len(words) > 2 else 0,
                          int(words[4], 16) if len(words) > 4 else 0, int(words[3]) if len(words) > 3 else -1)
                stack[-1].items.append(c)
                stack.append(c)
            continue
        key, eq, rest = t.partition("=")
        type_name, colon, value = rest.partition(":")
        if eq and colon:
            stack[-1].items.append(Entry(_unescape(key), type_name.split(";")[0], _text_value(type_name, value)))
    return root


def _unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "%" and i + 2 < len(s) + 1 and all(c in "0123456789abcdefABCDEF" for c in s[i + 1:i + 3]) \
                and len(s[i + 1:i + 3]) == 2:
            out.append(chr(int(s[i + 1:i + 3], 16)))
            i += 3
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def _text_value(type_name, value):
    t = type_name.split(";")[0]
    try:
        if t in ("int", "bool", "enum", "byte", "word"):
            return int(value)
        if t == "float":
            return float(value)
        if t in ("vec3", "rawFloat"):
            return tuple(float(v) for v in value.split())
        if t == "color":
            return tuple(int(v) for v in value.split())
        if t == "raw":
            return bytes.fromhex(value)
    except ValueError:
        raise ValueError("archive: %s value %r" % (t, value))
    return _unescape(value)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    return parse(data)


def parse(data):
    header, body = _header(data)
    mode = header["mode"]
    if mode in ("BINARY", "BIN_SAFE"):
        root, names = _binary(data, body, mode == "BIN_SAFE")
        return Archive(header, mode, root, names)
    if mode in ("ASCII", "ASCII_PROPS"):
        return Archive(header, mode, _text(data, body), [])
    raise ValueError("archive: unknown mode %r" % mode)
