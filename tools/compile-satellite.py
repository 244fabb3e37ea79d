#!/usr/bin/env python3
"""Compiles the resource script of a satellite language module into a resource file, the data
form the layer loads as a resource module (platform/system/ResourceFile.h describes it). The
script is read by the program's resource compiler (compile-resources.py beside this file); a
satellite carries a string table, a version block and the menus and dialog templates it
translates (each a whole copy of the program's, with its texts in the satellite's language),
nothing else.

usage: compile-satellite.py SCRIPT -o OUT [-I DIR]... [-D NAME=VALUE]...
"""

import argparse
import importlib.util
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('compile_resources', os.path.join(HERE, 'compile-resources.py'))
rc = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(rc)

MAGIC = b'QVRF'
FORM_VERSION = 1          # strings and the version block
FORM_VERSION_WINDOWS = 2  # and menus and dialogs
MAX_SIZE = 1 << 20
MAX_DEPTH = 4
FIXED_FIELDS = 13


def utf8(data, what):
    if isinstance(data, str):
        data = data.encode('utf-8')
    try:
        data.decode('utf-8')
    except UnicodeDecodeError:
        raise rc.ResourceError('%s is not UTF-8' % what)
    if b'\0' in data:
        raise rc.ResourceError('%s holds a NUL' % what)
    return data


def fixed_words(fixed):
    fv, pv = fixed['FILEVERSION'], fixed['PRODUCTVERSION']
    words = [0xFEEF04BD, 0x00010000, fv[0], fv[1], pv[0], pv[1], fixed['FILEFLAGSMASK'], fixed['FILEFLAGS'],
             fixed['FILEOS'], fixed['FILETYPE'], fixed['FILESUBTYPE'], 0, 0]
    assert len(words) == FIXED_FIELDS
    return b''.join(struct.pack('<I', w & 0xFFFFFFFF) for w in words)


def nodes_bytes(nodes, depth):
    if len(nodes) > 0xFFFF:
        raise rc.ResourceError('too many version nodes')
    if nodes and depth >= MAX_DEPTH:
        raise rc.ResourceError('the version block is nested too deeply')
    out = [struct.pack('<H', len(nodes))]
    for n in nodes:
        key = utf8(n['key'], 'a version key')
        out.append(struct.pack('<H', len(key)) + key)
        if n['text'] is not None:
            text = utf8(n['text'], 'a version text')
            if len(text) > 0xFFFF:
                raise rc.ResourceError('a version text is too long')
            out.append(b'\x01' + struct.pack('<H', len(text)) + text)
        elif n['words']:
            out.append(b'\x02' + struct.pack('<H', len(n['words'])) +
                       b''.join(struct.pack('<H', w & 0xFFFF) for w in n['words']))
        else:
            out.append(b'\x00')
        out.append(nodes_bytes(n['children'], depth + 1))
    return b''.join(out)


def optional_text(text, what):
    if text is None:
        return b'\x00'
    data = utf8(text, what)
    if len(data) > 0xFFFF:
        raise rc.ResourceError('%s is too long' % what)
    return b'\x01' + struct.pack('<H', len(data)) + data


def numeric_id(res, what):
    if res.name is not None or not 0 < res.name_id <= 0xFFFF:
        raise rc.ResourceError('a %s of a satellite is named by a number' % what)
    return res.name_id


def menu_bytes(res):
    items = res.structured[1]
    out = [struct.pack('<HH', numeric_id(res, 'menu'), len(items))]
    for it in items:
        out.append(optional_text(it['text'], 'a menu text') +
                   struct.pack('<HIH', it['id'] & 0xFFFF, it['flags'] & 0xFFFFFFFF, it['level']))
    return b''.join(out)


def dialog_bytes(res):
    d = res.structured[1]
    if d['menu'] is not None and not isinstance(d['menu'], int):
        raise rc.ResourceError('a dialog of a satellite names its menu by a number')
    font = d['font'] or (0, None, 0, 0, 1)
    cls = d['class'] if isinstance(d['class'], str) or d['class'] is None else '#%d' % d['class']
    out = [struct.pack('<HBhhhhII', numeric_id(res, 'dialog'), 1 if d['extended'] else 0, d['x'], d['y'], d['cx'],
                       d['cy'], d['style'] & 0xFFFFFFFF, d['exstyle'] & 0xFFFFFFFF),
           optional_text(d['caption'], 'a dialog caption'), optional_text(font[1], 'a font face'),
           struct.pack('<HHBBH', font[0] & 0xFFFF, font[2] & 0xFFFF, font[3] & 0xFF, font[4] & 0xFF,
                       (d['menu'] or 0) & 0xFFFF),
           optional_text(cls, 'a dialog class'), struct.pack('<H', len(d['items']))]
    for it in d['items']:
        out.append(optional_text(it['class'], 'a control class') + optional_text(it['text'], 'a control text') +
                   struct.pack('<HHIIhhhhI', it['text_id'] & 0xFFFF, it['id'] & 0xFFFF, it['style'] & 0xFFFFFFFF,
                               it['exstyle'] & 0xFFFFFFFF, it['x'], it['y'], it['cx'], it['cy'],
                               it['help'] & 0xFFFFFFFF))
    return b''.join(out)


def satellite_bytes(script):
    kinds = {'version': [], 'menu': [], 'dialog': []}
    for r in script.resources:
        kind = r.structured[0] if r.structured else None
        if kind not in kinds:
            raise rc.ResourceError('a satellite holds only a string table, a version block, menus and dialogs')
        kinds[kind].append(r)
    versions = kinds['version']
    if len(versions) != 1:
        raise rc.ResourceError('a satellite needs exactly one version block')
    version = versions[0].structured[1]
    windows = kinds['menu'] or kinds['dialog']
    form = FORM_VERSION_WINDOWS if windows else FORM_VERSION
    out = [MAGIC, struct.pack('<HH', form, script.language & 0xFFFF)]
    strings = sorted(script.strings.items())
    out.append(struct.pack('<I', len(strings)))
    for sid, text in strings:
        text = utf8(text, 'string %d' % sid)
        out.append(struct.pack('<HI', sid, len(text)) + text)
    out.append(fixed_words(version['fixed']))
    out.append(nodes_bytes(version['blocks'], 0))
    if windows:
        for kind, write in (('menu', menu_bytes), ('dialog', dialog_bytes)):
            if len(kinds[kind]) > 0xFFFF:
                raise rc.ResourceError('too many %ss' % kind)
            out.append(struct.pack('<H', len(kinds[kind])))
            out.extend(write(r) for r in kinds[kind])
    data = b''.join(out)
    if len(data) > MAX_SIZE:
        raise rc.ResourceError('the satellite is larger than %d bytes' % MAX_SIZE)
    return data


def main(argv):
    ap = argparse.ArgumentParser(description='Compiles a satellite language script into a resource file.')
    ap.add_argument('script')
    ap.add_argument('-o', '--output', required=True)
    ap.add_argument('-I', dest='includes', action='append', default=[])
    ap.add_argument('-D', dest='defines', action='append', default=[])
    args = ap.parse_args(argv)
    defines = {}
    for d in args.defines:
        name, _, value = d.partition('=')
        defines[name] = value if _ else '1'
    try:
        script, _files = rc.compile_script(args.script, [os.path.abspath(i) for i in args.includes], defines)
        data = satellite_bytes(script)
    except (rc.ResourceError, OSError, UnicodeDecodeError) as e:
        sys.stderr.write('%s: error: %s\n' % (args.script, e))
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    tmp = args.output + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, args.output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
