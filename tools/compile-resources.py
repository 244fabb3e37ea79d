#!/usr/bin/env python3
"""Compiles a resource script (the usual RC syntax) into a C++ source of tables that the layer
reads by id (platform/system/Resources.h). The generated source registers its tables with the
layer from a static object, so the layer never includes a program header.

Statements: LANGUAGE, STRINGTABLE, VERSIONINFO, DIALOG and DIALOGEX, MENU and MENUEX, BITMAP,
ICON and CURSOR (file references, embedded whole), RCDATA and custom types such as "GIF" (a file
or a block of numbers and strings). ACCELERATORS, DESIGNINFO, TOOLBAR and DLGINIT blocks are read
and skipped. The preprocessor knows #include (only the #define lines of a .h file count),
#define, #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma and -D definitions.

The bytes of every file and data block go into one binary file beside the source (OUT.bin), which
an assembler source (OUT.S) includes whole with .incbin; the C++ tables keep only the offset and
size of each resource in it. Compiling megabytes of pictures as C++ array text is slow, assembling
an .incbin is not.

usage: compile-resources.py SCRIPT -o OUT.cpp [--blob OUT.bin] [--asm OUT.S] [-I DIR]... [-D NAME=VALUE]...
                            [--depfile FILE]
"""

import argparse
import os
import re
import sys


class ResourceError(Exception):
    pass


# ---- Preprocessor ---------------------------------------------------------------------------

class Line:
    def __init__(self, text, file, number):
        self.text, self.file, self.number = text, file, number


def strip_comments(text):
    """Removes // and /* */ comments outside string literals, keeping line breaks."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '\n':
                if text[j] == '\\':
                    j += 2
                    continue
                if text[j] == '"':
                    if j + 1 < n and text[j + 1] == '"':  # "" is a quote inside RC strings
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            chunk = text[i:n if j < 0 else j + 2]
            out.append('\n' * chunk.count('\n'))
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


class Preprocessor:
    def __init__(self, include_dirs, defines):
        self.include_dirs = include_dirs
        self.macros = dict(defines)
        self.files = []  # every file read, for the depfile

    def find(self, name, current_dir):
        for d in [current_dir] + self.include_dirs:
            p = os.path.join(d, name)
            if os.path.isfile(p):
                return os.path.abspath(p)
        raise ResourceError('cannot find include file "%s"' % name)

    def run(self, path, directives_only=False, depth=0):
        if depth > 32:
            raise ResourceError('includes nested too deeply at %s' % path)
        self.files.append(path)
        with open(path, encoding='utf-8') as f:
            text = strip_comments(f.read().replace('\r\n', '\n'))
        # Line continuations.
        text = re.sub(r'\\\n', ' ', text)
        lines = []
        stack = []  # (active, taken) per open conditional
        active = True
        for number, raw in enumerate(text.split('\n'), 1):
            s = raw.strip()
            where = '%s:%d' % (path, number)
            if s.startswith('#'):
                m = re.match(r'#\s*(\w+)\s*(.*)$', s)
                word, rest = (m.group(1), m.group(2).strip()) if m else ('', '')
                if word in ('if', 'ifdef', 'ifndef'):
                    if word == 'ifdef':
                        cond = rest.split()[0] in self.macros if rest else False
                    elif word == 'ifndef':
                        cond = rest.split()[0] not in self.macros if rest else False
                    else:
                        cond = active and self.eval_condition(rest, where)
                    stack.append((active, active and cond))
                    active = active and cond
                elif word == 'elif':
                    if not stack:
                        raise ResourceError('%s: #elif without #if' % where)
                    outer, taken = stack[-1]
                    cond = outer and not taken and self.eval_condition(rest, where)
                    stack[-1] = (outer, taken or cond)
                    active = cond
                elif word == 'else':
                    if not stack:
                        raise ResourceError('%s: #else without #if' % where)
                    outer, taken = stack[-1]
                    active = outer and not taken
                    stack[-1] = (outer, True)
                elif word == 'endif':
                    if not stack:
                        raise ResourceError('%s: #endif without #if' % where)
                    active = stack.pop()[0]
                elif not active:
                    pass
                elif word == 'define':
                    m = re.match(r'([A-Za-z_]\w*)(\(?)\s*(.*)$', rest)
                    if not m:
                        raise ResourceError('%s: bad #define' % where)
                    if not m.group(2):  # function-like macros are of no use to a script
                        self.macros[m.group(1)] = m.group(3).strip()
                elif word == 'undef':
                    self.macros.pop(rest.split()[0] if rest else '', None)
                elif word == 'include':
                    m = re.match(r'["<]([^">]+)[">]', rest)
                    if not m:
                        raise ResourceError('%s: bad #include' % where)
                    inc = self.find(m.group(1), os.path.dirname(path))
                    header = os.path.splitext(inc)[1].lower() in ('.h', '.hpp', '.hh', '.c', '.cpp')
                    lines += self.run(inc, directives_only or header, depth + 1)
                elif word in ('pragma', 'error', 'line', ''):
                    if word == 'error':
                        raise ResourceError('%s: #error %s' % (where, rest))
                else:
                    raise ResourceError('%s: unknown directive #%s' % (where, word))
            elif active and not directives_only and s:
                lines.append(Line(raw, path, number))
        if stack:
            raise ResourceError('%s: #if without #endif' % path)
        return lines

    def eval_condition(self, text, where):
        text = re.sub(r'defined\s*\(\s*(\w+)\s*\)|defined\s+(\w+)',
                      lambda m: '1' if (m.group(1) or m.group(2)) in self.macros else '0', text)
        tokens = tokenize(text, where)
        tokens = expand(tokens, self.macros, undefined_is_zero=True)
        return evaluate(tokens, where) != 0


# ---- Tokens ---------------------------------------------------------------------------------

TOKEN_RE = re.compile(r'''
    (?P<space>\s+)
  | (?P<string>L?"(?:[^"\\\n]|\\.|"")*")
  | (?P<number>(?:0[xX][0-9A-Fa-f]+|\d+)[uUlL]*)
  | (?P<ident>[A-Za-z_][\w.]*)
  | (?P<op><<|>>|&&|\|\||==|!=|<=|>=|[,|&+\-*/%~!(){}<>^])
''', re.VERBOSE)


class Token:
    def __init__(self, kind, value, where, long=False):
        self.kind, self.value, self.where, self.long = kind, value, where, long

    def __repr__(self):
        return '%s:%r' % (self.kind, self.value)


def unescape(body, where):
    out, i = bytearray(), 0
    raw = body.encode('utf-8')
    simple = {ord('n'): 10, ord('t'): 9, ord('r'): 13, ord('a'): 7, ord('b'): 8, ord('f'): 12,
              ord('v'): 11, ord('\\'): 92, ord('"'): 34, ord("'"): 39, ord('?'): 63}
    while i < len(raw):
        c = raw[i]
        if c == ord('"') and i + 1 < len(raw) and raw[i + 1] == ord('"'):
            out.append(34)
            i += 2
        elif c == ord('\\') and i + 1 < len(raw):
            e = raw[i + 1]
            if e in simple:
                out.append(simple[e])
                i += 2
            elif e in (ord('x'), ord('X')):
                m = re.match(rb'[0-9A-Fa-f]{1,2}', raw[i + 2:])
                if not m:
                    raise ResourceError('%s: bad \\x escape' % where)
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
            elif ord('0') <= e <= ord('7'):
                m = re.match(rb'[0-7]{1,3}', raw[i + 1:])
                out.append(int(m.group(0), 8) & 0xFF)
                i += 1 + len(m.group(0))
            else:
                out.append(e)
                i += 2
        else:
            out.append(c)
            i += 1
    return bytes(out)


def tokenize(text, where):
    tokens, pos = [], 0
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m:
            raise ResourceError('%s: unexpected character %r' % (where, text[pos]))
        pos = m.end()
        kind = m.lastgroup
        value = m.group(kind)
        if kind == 'space':
            continue
        if kind == 'string':
            body = value[2:-1] if value.startswith('L') else value[1:-1]
            tokens.append(Token('string', unescape(body, where), where))
        elif kind == 'number':
            digits = value.rstrip('uUlL')
            tokens.append(Token('number', int(digits, 0) if digits.lower().startswith('0x') else int(digits),
                                where, long='l' in value.lower()))
        elif kind == 'op' and value in '{}':
            tokens.append(Token('ident', 'BEGIN' if value == '{' else 'END', where))
        else:
            tokens.append(Token(kind, value, where))
    return tokens


def expand(tokens, macros, undefined_is_zero=False, guard=()):
    out = []
    for t in tokens:
        if t.kind == 'ident' and t.value in macros and t.value not in guard:
            body = tokenize(macros[t.value], t.where)
            for b in body:
                b.where = t.where
            out += expand(body, macros, undefined_is_zero, guard + (t.value,))
        elif t.kind == 'ident' and undefined_is_zero:
            out.append(Token('number', 0, t.where))
        else:
            out.append(t)
    return out


# ---- Integer expressions ------------------------------------------------------------------

BINARY = [('||',), ('&&',), ('|',), ('^',), ('&',), ('==', '!='), ('<', '>', '<=', '>='), ('<<', '>>'),
          ('+', '-'), ('*', '/', '%')]


class Expr:
    """Evaluates C integer expressions over tokens, with RC's NOT (clears bits)."""

    def __init__(self, tokens, pos, where, symbols=None):
        self.t, self.pos, self.where, self.symbols = tokens, pos, where, symbols or {}

    def peek(self):
        return self.t[self.pos] if self.pos < len(self.t) else None

    def parse(self, level=0):
        if level == len(BINARY):
            return self.unary()
        value = self.parse(level + 1)
        while True:
            p = self.peek()
            if not p or p.kind != 'op' or p.value not in BINARY[level]:
                return value
            self.pos += 1
            rhs = self.parse(level + 1)
            op = p.value
            if op in ('/', '%') and rhs == 0:
                raise ResourceError('%s: division by zero' % p.where)
            value = {'||': lambda a, b: int(bool(a) or bool(b)), '&&': lambda a, b: int(bool(a) and bool(b)),
                     '|': lambda a, b: a | b, '^': lambda a, b: a ^ b, '&': lambda a, b: a & b,
                     '==': lambda a, b: int(a == b), '!=': lambda a, b: int(a != b),
                     '<': lambda a, b: int(a < b), '>': lambda a, b: int(a > b),
                     '<=': lambda a, b: int(a <= b), '>=': lambda a, b: int(a >= b),
                     '<<': lambda a, b: a << b, '>>': lambda a, b: a >> b,
                     '+': lambda a, b: a + b, '-': lambda a, b: a - b, '*': lambda a, b: a * b,
                     '/': lambda a, b: int(a / b), '%': lambda a, b: a % b}[op](value, rhs)

    def unary(self):
        p = self.peek()
        if p is None:
            raise ResourceError('%s: expression expected' % self.where)
        self.pos += 1
        if p.kind == 'op' and p.value == '(':
            v = self.parse()
            q = self.peek()
            if not q or q.value != ')':
                raise ResourceError('%s: ")" expected' % p.where)
            self.pos += 1
            return v
        if p.kind == 'op' and p.value in '-~!+':
            v = self.unary()
            return {'-': -v, '~': ~v & 0xFFFFFFFF, '!': int(not v), '+': v}[p.value]
        if p.kind == 'number':
            return p.value
        if p.kind == 'ident' and p.value in self.symbols:
            return self.symbols[p.value]
        raise ResourceError('%s: number expected, found %r' % (p.where, p.value))


def evaluate(tokens, where):
    e = Expr(tokens, 0, where)
    v = e.parse()
    if e.pos != len(tokens):
        raise ResourceError('%s: unexpected %r' % (where, tokens[e.pos].value))
    return v


# Standard window, dialog and control styles, for scripts that do not define them themselves.
STYLES = {
    'WS_OVERLAPPED': 0x0, 'WS_POPUP': 0x80000000, 'WS_CHILD': 0x40000000, 'WS_MINIMIZE': 0x20000000,
    'WS_VISIBLE': 0x10000000, 'WS_DISABLED': 0x08000000, 'WS_CLIPSIBLINGS': 0x04000000,
    'WS_CLIPCHILDREN': 0x02000000, 'WS_MAXIMIZE': 0x01000000, 'WS_CAPTION': 0x00C00000,
    'WS_BORDER': 0x00800000, 'WS_DLGFRAME': 0x00400000, 'WS_VSCROLL': 0x00200000, 'WS_HSCROLL': 0x00100000,
    'WS_SYSMENU': 0x00080000, 'WS_THICKFRAME': 0x00040000, 'WS_GROUP': 0x00020000, 'WS_TABSTOP': 0x00010000,
    'WS_MINIMIZEBOX': 0x00020000, 'WS_MAXIMIZEBOX': 0x00010000,
    'WS_EX_DLGMODALFRAME': 0x1, 'WS_EX_NOPARENTNOTIFY': 0x4, 'WS_EX_TOPMOST': 0x8, 'WS_EX_ACCEPTFILES': 0x10,
    'WS_EX_TRANSPARENT': 0x20, 'WS_EX_TOOLWINDOW': 0x80, 'WS_EX_WINDOWEDGE': 0x100, 'WS_EX_CLIENTEDGE': 0x200,
    'WS_EX_CONTEXTHELP': 0x400, 'WS_EX_RIGHT': 0x1000, 'WS_EX_STATICEDGE': 0x20000, 'WS_EX_APPWINDOW': 0x40000,
    'WS_EX_LAYERED': 0x80000, 'WS_EX_CONTROLPARENT': 0x10000,
    'DS_ABSALIGN': 0x1, 'DS_SYSMODAL': 0x2, 'DS_LOCALEDIT': 0x20, 'DS_SETFONT': 0x40, 'DS_MODALFRAME': 0x80,
    'DS_NOIDLEMSG': 0x100, 'DS_SETFOREGROUND': 0x200, 'DS_3DLOOK': 0x4, 'DS_FIXEDSYS': 0x8,
    'DS_NOFAILCREATE': 0x10, 'DS_CONTROL': 0x400, 'DS_CENTER': 0x800, 'DS_CENTERMOUSE': 0x1000,
    'DS_CONTEXTHELP': 0x2000, 'DS_SHELLFONT': 0x48,
    'SS_LEFT': 0x0, 'SS_CENTER': 0x1, 'SS_RIGHT': 0x2, 'SS_ICON': 0x3, 'SS_BLACKRECT': 0x4, 'SS_GRAYRECT': 0x5,
    'SS_WHITERECT': 0x6, 'SS_BLACKFRAME': 0x7, 'SS_GRAYFRAME': 0x8, 'SS_WHITEFRAME': 0x9, 'SS_SIMPLE': 0xB,
    'SS_LEFTNOWORDWRAP': 0xC, 'SS_OWNERDRAW': 0xD, 'SS_BITMAP': 0xE, 'SS_ETCHEDHORZ': 0x10,
    'SS_ETCHEDVERT': 0x11, 'SS_ETCHEDFRAME': 0x12, 'SS_NOPREFIX': 0x80, 'SS_NOTIFY': 0x100,
    'SS_CENTERIMAGE': 0x200, 'SS_REALSIZEIMAGE': 0x800, 'SS_SUNKEN': 0x1000, 'SS_ENDELLIPSIS': 0x4000,
    'BS_PUSHBUTTON': 0x0, 'BS_DEFPUSHBUTTON': 0x1, 'BS_CHECKBOX': 0x2, 'BS_AUTOCHECKBOX': 0x3,
    'BS_RADIOBUTTON': 0x4, 'BS_3STATE': 0x5, 'BS_AUTO3STATE': 0x6, 'BS_GROUPBOX': 0x7, 'BS_USERBUTTON': 0x8,
    'BS_AUTORADIOBUTTON': 0x9, 'BS_PUSHBOX': 0xA, 'BS_OWNERDRAW': 0xB, 'BS_LEFTTEXT': 0x20, 'BS_ICON': 0x40,
    'BS_BITMAP': 0x80, 'BS_LEFT': 0x100, 'BS_RIGHT': 0x200, 'BS_CENTER': 0x300, 'BS_TOP': 0x400,
    'BS_BOTTOM': 0x800, 'BS_VCENTER': 0xC00, 'BS_PUSHLIKE': 0x1000, 'BS_MULTILINE': 0x2000,
    'BS_NOTIFY': 0x4000, 'BS_FLAT': 0x8000,
    'ES_LEFT': 0x0, 'ES_CENTER': 0x1, 'ES_RIGHT': 0x2, 'ES_MULTILINE': 0x4, 'ES_UPPERCASE': 0x8,
    'ES_LOWERCASE': 0x10, 'ES_PASSWORD': 0x20, 'ES_AUTOVSCROLL': 0x40, 'ES_AUTOHSCROLL': 0x80,
    'ES_NOHIDESEL': 0x100, 'ES_OEMCONVERT': 0x400, 'ES_READONLY': 0x800, 'ES_WANTRETURN': 0x1000,
    'ES_NUMBER': 0x2000,
    'CBS_SIMPLE': 0x1, 'CBS_DROPDOWN': 0x2, 'CBS_DROPDOWNLIST': 0x3, 'CBS_OWNERDRAWFIXED': 0x10,
    'CBS_OWNERDRAWVARIABLE': 0x20, 'CBS_AUTOHSCROLL': 0x40, 'CBS_OEMCONVERT': 0x80, 'CBS_SORT': 0x100,
    'CBS_HASSTRINGS': 0x200, 'CBS_NOINTEGRALHEIGHT': 0x400, 'CBS_DISABLENOSCROLL': 0x800,
    'LBS_NOTIFY': 0x1, 'LBS_SORT': 0x2, 'LBS_NOREDRAW': 0x4, 'LBS_MULTIPLESEL': 0x8,
    'LBS_OWNERDRAWFIXED': 0x10, 'LBS_OWNERDRAWVARIABLE': 0x20, 'LBS_HASSTRINGS': 0x40,
    'LBS_USETABSTOPS': 0x80, 'LBS_NOINTEGRALHEIGHT': 0x100, 'LBS_MULTICOLUMN': 0x200,
    'LBS_WANTKEYBOARDINPUT': 0x400, 'LBS_EXTENDEDSEL': 0x800, 'LBS_DISABLENOSCROLL': 0x1000,
    'LBS_NOSEL': 0x4000, 'LBS_STANDARD': 0xA00003,
    'SBS_HORZ': 0x0, 'SBS_VERT': 0x1,
    'LVS_ICON': 0x0, 'LVS_REPORT': 0x1, 'LVS_SMALLICON': 0x2, 'LVS_LIST': 0x3, 'LVS_SINGLESEL': 0x4,
    'LVS_SHOWSELALWAYS': 0x8, 'LVS_SORTASCENDING': 0x10, 'LVS_SORTDESCENDING': 0x20,
    'LVS_SHAREIMAGELISTS': 0x40, 'LVS_NOLABELWRAP': 0x80, 'LVS_AUTOARRANGE': 0x100, 'LVS_EDITLABELS': 0x200,
    'LVS_OWNERDATA': 0x1000, 'LVS_NOSCROLL': 0x2000, 'LVS_NOCOLUMNHEADER': 0x4000,
    'LVS_NOSORTHEADER': 0x8000,
    'MFT_STRING': 0x0, 'MFT_SEPARATOR': 0x800, 'MFT_RADIOCHECK': 0x200, 'MFS_GRAYED': 0x3,
    'MFS_DISABLED': 0x3, 'MFS_CHECKED': 0x8, 'MFS_DEFAULT': 0x1000,
}

RT = {'CURSOR': 1, 'BITMAP': 2, 'ICON': 3, 'MENU': 4, 'DIALOG': 5, 'STRING': 6, 'FONTDIR': 7, 'FONT': 8,
      'ACCELERATORS': 9, 'RCDATA': 10, 'MESSAGETABLE': 11, 'GROUP_CURSOR': 12, 'GROUP_ICON': 14,
      'VERSION': 16, 'HTML': 23, 'MANIFEST': 24, 'DLGINIT': 240, 'TOOLBAR': 241}

MEMORY_OPTIONS = {'PRELOAD', 'LOADONCALL', 'FIXED', 'MOVEABLE', 'DISCARDABLE', 'PURE', 'IMPURE', 'SHARED',
                  'NONSHARED'}

MF = {'CHECKED': 0x8, 'GRAYED': 0x1, 'INACTIVE': 0x2, 'MENUBARBREAK': 0x20, 'MENUBREAK': 0x40, 'HELP': 0x4000}
MF_POPUP, MF_SEPARATOR = 0x10, 0x800

WS_CHILD, WS_VISIBLE = 0x40000000, 0x10000000

# Control statements: class, default style, whether they carry a text.
CONTROLS = {
    'LTEXT': ('STATIC', 0x0 | 0x20000, True), 'RTEXT': ('STATIC', 0x2 | 0x20000, True),
    'CTEXT': ('STATIC', 0x1 | 0x20000, True), 'ICON': ('STATIC', 0x3, True),
    'PUSHBUTTON': ('BUTTON', 0x0 | 0x10000, True), 'DEFPUSHBUTTON': ('BUTTON', 0x1 | 0x10000, True),
    'CHECKBOX': ('BUTTON', 0x2 | 0x10000, True), 'AUTOCHECKBOX': ('BUTTON', 0x3 | 0x10000, True),
    'RADIOBUTTON': ('BUTTON', 0x4, True), 'STATE3': ('BUTTON', 0x5 | 0x10000, True),
    'AUTO3STATE': ('BUTTON', 0x6 | 0x10000, True), 'GROUPBOX': ('BUTTON', 0x7, True),
    'AUTORADIOBUTTON': ('BUTTON', 0x9, True), 'PUSHBOX': ('BUTTON', 0xA | 0x10000, True),
    'EDITTEXT': ('EDIT', 0x0 | 0x800000 | 0x10000, False), 'COMBOBOX': ('COMBOBOX', 0x1 | 0x10000, False),
    'LISTBOX': ('LISTBOX', 0x1 | 0x800000, False), 'SCROLLBAR': ('SCROLLBAR', 0x0, False),
}


# ---- The script's model ---------------------------------------------------------------------

class Resource:
    def __init__(self, type_id, type_name, name_id, name, language):
        self.type_id, self.type_name, self.name_id, self.name = type_id, type_name, name_id, name
        self.language = language
        self.data = None        # bytes
        self.structured = None  # ('dialog', dict) / ('menu', list) / ('version', dict)


class Script:
    def __init__(self):
        self.language = 0x0409
        self.strings = {}  # id -> bytes
        self.resources = []


class Parser:
    def __init__(self, tokens, macros, base_dirs, files):
        self.t, self.pos = tokens, 0
        self.macros = macros
        self.base_dirs = base_dirs
        self.files = files
        self.script = Script()
        self.language = 0x0409
        self.language_set = False

    # -- token helpers
    def peek(self, k=0):
        return self.t[self.pos + k] if self.pos + k < len(self.t) else None

    def where(self):
        p = self.peek() or (self.t[-1] if self.t else None)
        return p.where if p else 'end of script'

    def next(self):
        p = self.peek()
        if p is None:
            raise ResourceError('unexpected end of script')
        self.pos += 1
        return p

    def is_word(self, word, k=0):
        p = self.peek(k)
        return p is not None and p.kind == 'ident' and p.value.upper() == word

    def is_op(self, op):
        p = self.peek()
        return p is not None and p.kind == 'op' and p.value == op

    def expect_word(self, word):
        p = self.next()
        if p.kind != 'ident' or p.value.upper() != word:
            raise ResourceError('%s: %s expected, found %r' % (p.where, word, p.value))

    def comma(self, required=False):
        if self.is_op(','):
            self.pos += 1
            return True
        if required:
            raise ResourceError('%s: "," expected' % self.where())
        return False

    def number(self, symbols=None):
        e = Expr(self.t, self.pos, self.where(), symbols)
        v = e.parse(2)  # stop before "," and the logical operators
        self.pos = e.pos
        return v

    def style(self, initial=0):
        """A style: terms joined by "|", where "NOT term" clears the term's bits."""
        value = initial
        first = True
        while True:
            negate = False
            if self.is_word('NOT'):
                self.pos += 1
                negate = True
            e = Expr(self.t, self.pos, self.where(), STYLES)
            term = e.parse(3)  # above "|"
            self.pos = e.pos
            if negate:
                value &= ~term
            elif first and initial == 0:
                value = term
            else:
                value |= term
            first = False
            if self.is_op('|'):
                self.pos += 1
                continue
            return value & 0xFFFFFFFF

    def string(self):
        p = self.next()
        if p.kind != 'string':
            raise ResourceError('%s: text expected, found %r' % (p.where, p.value))
        value = p.value
        while self.peek() is not None and self.peek().kind == 'string':  # adjacent texts join
            value += self.next().value
        return value

    def text_or_id(self):
        p = self.peek()
        if p is not None and p.kind == 'string':
            return self.string(), 0
        return None, self.number()

    # -- statements
    def parse(self):
        while self.peek() is not None:
            self.statement()
        return self.script

    def statement(self):
        if self.is_word('LANGUAGE'):
            self.pos += 1
            self.language = self.language_value()
            if not self.language_set:
                self.script.language = self.language
                self.language_set = True
            return
        if self.is_word('STRINGTABLE'):
            self.pos += 1
            self.stringtable()
            return
        name_tok = self.next()
        if name_tok.kind == 'number':
            name_id, name = name_tok.value, None
            if not 0 < name_id <= 0xFFFF:
                raise ResourceError('%s: resource id %d out of range' % (name_tok.where, name_id))
        elif name_tok.kind in ('ident', 'string'):
            name_id = 0
            name = (name_tok.value.decode('utf-8') if name_tok.kind == 'string' else name_tok.value).upper()
        else:
            raise ResourceError('%s: resource name expected, found %r' % (name_tok.where, name_tok.value))
        type_tok = self.next()
        if type_tok.kind == 'number':
            kind = '#%d' % type_tok.value
        elif type_tok.kind == 'string':
            kind = type_tok.value.decode('utf-8').upper()
        else:
            kind = type_tok.value.upper()
        handlers = {'STRINGTABLE': None, 'VERSIONINFO': self.versioninfo, 'DIALOG': self.dialog,
                    'DIALOGEX': self.dialog, 'MENU': self.menu, 'MENUEX': self.menu}
        if kind in ('ACCELERATORS', 'DESIGNINFO', 'TOOLBAR', 'DLGINIT', 'TEXTINCLUDE'):
            self.skip_resource()
            return
        if kind in handlers and handlers[kind]:
            res = handlers[kind](kind, name_id, name)
        else:
            res = self.data_resource(kind, name_id, name)
        self.add(res)

    def add(self, res):
        for r in self.script.resources:
            if (r.type_id, r.type_name, r.name_id, r.name, r.language) == \
                    (res.type_id, res.type_name, res.name_id, res.name, res.language):
                raise ResourceError('%s: resource %s defined twice' % (self.where(), res.name or res.name_id))
        self.script.resources.append(res)

    def new_resource(self, kind, name_id, name):
        if kind.startswith('#'):
            return Resource(int(kind[1:]), None, name_id, name, self.language)
        if kind in RT:
            return Resource(RT[kind], None, name_id, name, self.language)
        return Resource(0, kind, name_id, name, self.language)

    def language_value(self):
        primary = self.number()
        self.comma(True)
        sub = self.number()
        return (sub << 10) | primary

    def options(self, allowed):
        """Optional statements before BEGIN; returns {keyword: handler result}."""
        found = {}
        while True:
            p = self.peek()
            if p is None:
                raise ResourceError('BEGIN expected before the end of the script')
            word = p.value.upper() if p.kind == 'ident' else None
            if word == 'BEGIN':
                self.pos += 1
                return found
            if word in MEMORY_OPTIONS:
                self.pos += 1
                continue
            if word in allowed:
                self.pos += 1
                found[word] = allowed[word]()
                continue
            raise ResourceError('%s: unexpected %r before BEGIN' % (p.where, p.value))

    def skip_block(self):
        depth = 1
        while depth:
            p = self.next()
            if p.kind == 'ident' and p.value.upper() == 'BEGIN':
                depth += 1
            elif p.kind == 'ident' and p.value.upper() == 'END':
                depth -= 1

    def skip_resource(self):
        while not self.is_word('BEGIN'):
            if self.peek() is None or self.peek().kind == 'string':
                if self.peek() is not None:
                    self.pos += 1
                return
            self.pos += 1
        self.pos += 1
        self.skip_block()

    def stringtable(self):
        keep = self.language
        self.options({'LANGUAGE': lambda: setattr(self, 'language', self.language_value()),
                      'CHARACTERISTICS': self.number, 'VERSION': self.number})
        while not self.is_word('END'):
            if self.peek() is None:
                raise ResourceError('END of STRINGTABLE expected before the end of the script')
            where = self.where()
            sid = self.number()
            self.comma()
            text = self.string()
            if not 0 <= sid <= 0xFFFF:
                raise ResourceError('%s: string id %d out of range' % (where, sid))
            if sid in self.script.strings:
                raise ResourceError('%s: string %d defined twice' % (where, sid))
            self.script.strings[sid] = text
        self.pos += 1
        self.language = keep

    def data_block(self):
        """Numbers (16-bit, or 32-bit with an L) and texts (their bytes, no NUL) up to END."""
        out = bytearray()
        while not self.is_word('END'):
            p = self.peek()
            if p is None:
                raise ResourceError('END expected before the end of the script')
            if p.kind == 'string':
                out += self.next().value
            else:
                long = p.long
                v = self.number() & 0xFFFFFFFF
                out += v.to_bytes(4 if long else 2, 'little') if long else (v & 0xFFFF).to_bytes(2, 'little')
            self.comma()
        self.pos += 1
        return bytes(out)

    def read_file(self, name, where):
        for d in self.base_dirs:
            p = os.path.join(d, name.replace('\\', '/'))
            if os.path.isfile(p):
                self.files.append(os.path.abspath(p))
                with open(p, 'rb') as f:
                    return f.read()
        raise ResourceError('%s: cannot find file "%s"' % (where, name))

    def data_resource(self, kind, name_id, name):
        res = self.new_resource(kind, name_id, name)
        if kind == 'ICON':
            res.type_id = RT['GROUP_ICON']  # the whole icon file, as LoadIcon looks it up
        elif kind == 'CURSOR':
            res.type_id = RT['GROUP_CURSOR']
        while True:
            p = self.peek()
            if p is None:
                raise ResourceError('file name or BEGIN expected')
            if p.kind == 'ident' and p.value.upper() in MEMORY_OPTIONS:
                self.pos += 1
            elif p.kind == 'ident' and p.value.upper() in ('LANGUAGE',):
                self.pos += 1
                res.language = self.language_value()
            elif p.kind == 'ident' and p.value.upper() in ('CHARACTERISTICS', 'VERSION'):
                self.pos += 1
                self.number()
            else:
                break
        p = self.next()
        if p.kind == 'string':
            res.data = self.read_file(p.value.decode('utf-8'), p.where)
        elif p.kind == 'ident' and p.value.upper() == 'BEGIN':
            res.data = self.data_block()
        elif p.kind == 'ident':  # an unquoted file name
            res.data = self.read_file(p.value, p.where)
        else:
            raise ResourceError('%s: file name or BEGIN expected, found %r' % (p.where, p.value))
        return res

    def versioninfo(self, kind, name_id, name):
        res = self.new_resource('#16', name_id, name)
        fixed = {'FILEVERSION': (0, 0), 'PRODUCTVERSION': (0, 0), 'FILEFLAGSMASK': 0x3F, 'FILEFLAGS': 0,
                 'FILEOS': 0x40004, 'FILETYPE': 1, 'FILESUBTYPE': 0}

        def version():
            where = self.where()
            parts = [self.number()]
            while self.comma():
                parts.append(self.number())
            if len(parts) > 4:
                raise ResourceError('%s: a version has at most four parts' % where)
            parts += [0] * (4 - len(parts))
            parts = [v & 0xFFFF for v in parts]
            return ((parts[0] << 16) | parts[1], (parts[2] << 16) | parts[3])

        found = self.options({'FILEVERSION': version, 'PRODUCTVERSION': version, 'FILEFLAGSMASK': self.number,
                              'FILEFLAGS': self.number, 'FILEOS': self.number, 'FILETYPE': self.number,
                              'FILESUBTYPE': self.number})
        fixed.update(found)
        res.structured = ('version', {'fixed': fixed, 'blocks': self.version_nodes()})
        return res

    def version_nodes(self):
        nodes = []
        while not self.is_word('END'):
            p = self.next()
            word = p.value.upper() if p.kind == 'ident' else None
            if word == 'BLOCK':
                key = self.string()
                self.expect_word('BEGIN')
                nodes.append({'key': key, 'text': None, 'words': None, 'children': self.version_nodes()})
            elif word == 'VALUE':
                key = self.string()
                text, words = None, None
                if self.comma():
                    if self.peek() is not None and self.peek().kind == 'string':
                        text = self.string()
                    else:
                        words = []
                        while True:
                            long = self.peek() is not None and self.peek().long
                            v = self.number() & 0xFFFFFFFF
                            words += [v & 0xFFFF, v >> 16] if long else [v & 0xFFFF]
                            if not self.comma():
                                break
                nodes.append({'key': key, 'text': text if text is not None else (None if words else b''),
                              'words': words, 'children': []})
            else:
                raise ResourceError('%s: BLOCK or VALUE expected, found %r' % (p.where, p.value))
        self.pos += 1
        return nodes

    def dialog(self, kind, name_id, name):
        res = self.new_resource('DIALOG', name_id, name)
        extended = kind == 'DIALOGEX'
        x = self.number(); self.comma(True)
        y = self.number(); self.comma(True)
        cx = self.number(); self.comma(True)
        cy = self.number()
        help_id = 0
        if extended and self.comma():
            help_id = self.number()
        d = {'extended': extended, 'x': x, 'y': y, 'cx': cx, 'cy': cy, 'style': None, 'exstyle': 0,
             'caption': None, 'font': None, 'menu': None, 'class': None, 'items': [], 'help': help_id}

        def font():
            size = self.number()
            self.comma(True)
            face = self.string()
            weight, italic, charset = 0, 0, 1
            if self.comma():
                weight = self.number()
                if self.comma():
                    italic = self.number()
                    if self.comma():
                        charset = self.number()
            return (size, face, weight, italic, charset)

        def name_or_id():
            p = self.next()
            if p.kind == 'number':
                return p.value
            return p.value.decode('utf-8') if p.kind == 'string' else p.value

        def set_language():
            res.language = self.language_value()

        found = self.options({'STYLE': self.style, 'EXSTYLE': self.style, 'CAPTION': self.string, 'FONT': font,
                              'MENU': name_or_id, 'CLASS': name_or_id, 'LANGUAGE': set_language,
                              'CHARACTERISTICS': self.number, 'VERSION': self.number})
        style = found.get('STYLE', 0x80000000 | 0x00800000 | 0x00080000)  # popup, border, system menu
        if 'CAPTION' in found:
            style |= 0x00C00000
        if 'FONT' in found:
            style |= 0x40
        d.update(style=style, exstyle=found.get('EXSTYLE', 0), caption=found.get('CAPTION'),
                 font=found.get('FONT'), menu=found.get('MENU'), **{'class': found.get('CLASS')})
        while not self.is_word('END'):
            d['items'].append(self.control(extended))
        self.pos += 1
        res.structured = ('dialog', d)
        return res

    def control(self, extended):
        p = self.next()
        word = p.value.upper() if p.kind == 'ident' else None
        item = {'text': None, 'text_id': 0, 'exstyle': 0, 'help': 0}
        if word == 'CONTROL':
            item['text'], item['text_id'] = self.text_or_id()
            self.comma(True)
            item['id'] = self.number(); self.comma(True)
            c = self.next()
            if c.kind == 'string':
                item['class'] = c.value.decode('utf-8')
            elif c.kind == 'ident':
                item['class'] = c.value
            else:
                raise ResourceError('%s: control class expected' % c.where)
            self.comma(True)
            item['style'] = self.style(WS_CHILD | WS_VISIBLE) ; self.comma(True)
            item['x'] = self.number(); self.comma(True)
            item['y'] = self.number(); self.comma(True)
            item['cx'] = self.number(); self.comma(True)
            item['cy'] = self.number()
            if self.comma():
                item['exstyle'] = self.style()
                if self.comma():
                    item['help'] = self.number()
            return item
        if word not in CONTROLS:
            raise ResourceError('%s: control statement expected, found %r' % (p.where, p.value))
        cls, default, has_text = CONTROLS[word]
        item['class'] = cls
        if has_text:
            item['text'], item['text_id'] = self.text_or_id()
            self.comma(True)
        item['id'] = self.number(); self.comma(True)
        item['x'] = self.number(); self.comma(True)
        item['y'] = self.number()
        style = default | WS_CHILD | WS_VISIBLE
        item['cx'] = item['cy'] = 0
        if word == 'ICON':
            if self.comma():
                item['cx'] = self.number(); self.comma(True)
                item['cy'] = self.number()
        else:
            self.comma(True)
            item['cx'] = self.number(); self.comma(True)
            item['cy'] = self.number()
        if self.comma():
            style = self.style(style)
            if self.comma():
                item['exstyle'] = self.style()
                if self.comma():
                    item['help'] = self.number()
        item['style'] = style
        return item

    def menu(self, kind, name_id, name):
        res = self.new_resource('MENU', name_id, name)
        res.language = self.language
        self.options({'CHARACTERISTICS': self.number, 'VERSION': self.number})
        items = []
        self.menu_items(items, 0, kind == 'MENUEX')
        res.structured = ('menu', items)
        return res

    def menu_options(self):
        """The options of a MENU (not MENUEX) item or pop-up, each after a comma: GRAYED, CHECKED ..."""
        flags = 0
        while self.comma():
            opt = self.next()
            if opt.kind != 'ident' or opt.value.upper() not in MF:
                raise ResourceError('%s: menu option expected' % opt.where)
            flags |= MF[opt.value.upper()]
        return flags

    def menu_items(self, items, level, extended):
        while not self.is_word('END'):
            p = self.next()
            word = p.value.upper() if p.kind == 'ident' else None
            if word == 'MENUITEM':
                if self.is_word('SEPARATOR'):
                    self.pos += 1
                    items.append({'text': None, 'id': 0, 'flags': MF_SEPARATOR, 'level': level})
                    continue
                text = self.string()
                mid, flags = 0, 0
                if self.comma():
                    mid = self.number()
                    if extended:
                        if self.comma():
                            flags |= self.style()
                            if self.comma():
                                flags |= self.style()
                    else:
                        flags |= self.menu_options()
                items.append({'text': text, 'id': mid, 'flags': flags, 'level': level})
            elif word == 'POPUP':
                text = self.string()
                flags, mid = MF_POPUP, 0
                if extended:
                    if self.comma():
                        mid = self.number()
                        for _ in range(3):
                            if not self.comma():
                                break
                            flags |= self.style()
                else:
                    flags |= self.menu_options()
                items.append({'text': text, 'id': mid, 'flags': flags, 'level': level})
                self.expect_word('BEGIN')
                self.menu_items(items, level + 1, extended)
            else:
                raise ResourceError('%s: MENUITEM or POPUP expected, found %r' % (p.where, p.value))
        self.pos += 1


# ---- C++ output -----------------------------------------------------------------------------

def c_string(data):
    if data is None:
        return 'nullptr'
    if isinstance(data, str):
        data = data.encode('utf-8')
    out = ['"']
    for b in data:
        if b == 0x22:
            out.append('\\"')
        elif b == 0x5C:
            out.append('\\\\')
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append('\\%03o' % b)
    out.append('"')
    return ''.join(out)


# The symbol of the embedded bytes, and the alignment of each resource in them (a reader may lay a
# header structure over a bitmap).
BLOB_SYMBOL = 'qv_program_resources_blob'
BLOB_ALIGNMENT = 16


def asm_source(source, blob_path):
    quoted = blob_path.replace('\\', '\\\\').replace('"', '\\"')
    return '\n'.join([
        '/* Generated from %s by tools/compile-resources.py. Do not edit. */' % os.path.basename(source),
        '    .section .rodata.%s,"a",@progbits' % BLOB_SYMBOL,
        '    .balign %d' % BLOB_ALIGNMENT,
        '    .globl %s' % BLOB_SYMBOL,
        '    .hidden %s' % BLOB_SYMBOL,
        '    .type %s, @object' % BLOB_SYMBOL,
        '%s:' % BLOB_SYMBOL,
        '    .incbin "%s"' % quoted,
        '    .size %s, . - %s' % (BLOB_SYMBOL, BLOB_SYMBOL),
        '    .section .note.GNU-stack,"",@progbits',
        ''])


class Writer:
    def __init__(self, script):
        self.s = script
        self.out = []
        self.counter = 0
        self.blob = bytearray()

    def embed(self, data):
        """Appends a resource's bytes to the blob, followed by a NUL as the old arrays were, and
        returns their offset."""
        self.blob += b'\0' * (-len(self.blob) % BLOB_ALIGNMENT)
        offset = len(self.blob)
        self.blob += data + b'\0'
        return offset

    def fresh(self, base):
        self.counter += 1
        return '%s%d' % (base, self.counter)

    def version_nodes(self, nodes):
        if not nodes:
            return 'nullptr', 0
        parts = []
        for n in nodes:
            children, count = self.version_nodes(n['children'])
            words = 'nullptr'
            if n['words']:
                words = self.fresh('kWords')
                self.out.append('const WORD %s[] = {%s};' % (words, ', '.join('0x%04x' % w for w in n['words'])))
            parts.append('{%s, %s, %s, %du, %s, %du}' % (c_string(n['key']), c_string(n['text']), words,
                                                        len(n['words'] or []), children, count))
        name = self.fresh('kNodes')
        self.out.append('const AFX_VERSION_NODE %s[] = {\n    %s};' % (name, ',\n    '.join(parts)))
        return name, len(nodes)

    def structured(self, res):
        kind, value = res.structured
        if kind == 'version':
            f = value['fixed']
            blocks, count = self.version_nodes(value['blocks'])
            name = self.fresh('kVersion')
            self.out.append(
                'const AFX_VERSION_INFO %s = {\n    {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0x%08xu, 0x%08xu, 0x%08xu, '
                '0x%08xu, 0x%xu, 0x%xu, 0x%xu, 0x%xu, 0x%xu, 0u, 0u},\n    %s, %du};'
                % (name, f['FILEVERSION'][0], f['FILEVERSION'][1], f['PRODUCTVERSION'][0], f['PRODUCTVERSION'][1],
                   f['FILEFLAGSMASK'] & 0xFFFFFFFF, f['FILEFLAGS'] & 0xFFFFFFFF, f['FILEOS'] & 0xFFFFFFFF,
                   f['FILETYPE'] & 0xFFFFFFFF, f['FILESUBTYPE'] & 0xFFFFFFFF, blocks, count))
            return name
        if kind == 'dialog':
            d = value
            items = 'nullptr'
            if d['items']:
                items = self.fresh('kItems')
                rows = []
                for it in d['items']:
                    rows.append('{%s, %s, %du, %du, 0x%08xu, 0x%08xu, %d, %d, %d, %d, %du}' % (
                        c_string(it['class']), c_string(it['text']), it['text_id'] & 0xFFFF, it['id'] & 0xFFFF,
                        it['style'] & 0xFFFFFFFF, it['exstyle'] & 0xFFFFFFFF, it['x'], it['y'], it['cx'], it['cy'],
                        it['help'] & 0xFFFFFFFF))
                self.out.append('const AFX_DIALOG_ITEM %s[] = {\n    %s};' % (items, ',\n    '.join(rows)))
            font = d['font'] or (0, None, 0, 0, 1)
            menu_name = d['menu'] if isinstance(d['menu'], str) else None
            menu_id = d['menu'] if isinstance(d['menu'], int) else 0
            cls = d['class'] if isinstance(d['class'], str) else (None if d['class'] is None else '#%d' % d['class'])
            name = self.fresh('kDialog')
            self.out.append(
                'const AFX_DIALOG_TEMPLATE %s = {%s, %d, %d, %d, %d, 0x%08xu, 0x%08xu, %s, %s, %d, %d, %d, %d, '
                '%s, %du, %s, %s, %du};' % (
                    name, 'TRUE' if d['extended'] else 'FALSE', d['x'], d['y'], d['cx'], d['cy'],
                    d['style'] & 0xFFFFFFFF, d['exstyle'] & 0xFFFFFFFF, c_string(d['caption']),
                    c_string(font[1]), font[0], font[2], font[3], font[4], c_string(menu_name), menu_id,
                    c_string(cls), items, len(d['items'])))
            return name
        if kind == 'menu':
            items = 'nullptr'
            if value:
                items = self.fresh('kMenuItems')
                rows = ['{%s, %du, 0x%xu, %du}' % (c_string(i['text']), i['id'] & 0xFFFF, i['flags'], i['level'])
                        for i in value]
                self.out.append('const AFX_MENU_ITEM %s[] = {\n    %s};' % (items, ',\n    '.join(rows)))
            name = self.fresh('kMenu')
            self.out.append('const AFX_MENU_TEMPLATE %s = {%s, %du};' % (name, items, len(value)))
            return name
        raise ResourceError('unknown structured resource %s' % kind)

    def write(self, source):
        self.out += ['// Generated from %s by tools/compile-resources.py. Do not edit.' % os.path.basename(source),
                     '#include "system/Resources.h"', '',
                     '// The bytes of the files and data blocks, assembled from the binary file beside this one.',
                     'extern "C" const BYTE %s[];' % BLOB_SYMBOL, '', 'namespace {', '']
        strings = sorted(self.s.strings.items())
        if strings:
            self.out.append('const AFX_STRING_ENTRY kStrings[] = {')
            for sid, text in strings:
                self.out.append('    {%du, %s},' % (sid, c_string(text)))
            self.out.append('};')
        entries = []
        for res in self.s.resources:
            data, size, structured = 'nullptr', 0, 'nullptr'
            if res.data is not None:
                data = '%s + %d' % (BLOB_SYMBOL, self.embed(res.data))
                size = len(res.data)
            if res.structured:
                structured = '&' + self.structured(res)
            entries.append('    {%d, %s, %d, %s, 0x%04x, %s, %du, %s},' % (
                res.type_id, c_string(res.type_name), res.name_id, c_string(res.name), res.language, data, size,
                structured))
        if entries:
            self.out.append('const AFX_RESOURCE_ENTRY kEntries[] = {')
            self.out += entries
            self.out.append('};')
        self.out += [
            'const AFX_RESOURCE_TABLE kTable = {0x%04x, %s, %du, %s, %du};' % (
                self.s.language, 'kStrings' if strings else 'nullptr', len(strings),
                'kEntries' if entries else 'nullptr', len(entries)),
            '',
            'const bool kRegistered = AfxRegisterResourceTable(&kTable);',
            '',
            '}  // namespace',
            '',
            '// The link pulls this object in by this name (it registers its tables when it is loaded).',
            'extern "C" const bool qv_program_resources_anchor = kRegistered;',
            '']
        return '\n'.join(self.out)


def compile_script(path, include_dirs, defines):
    pre = Preprocessor(include_dirs, defines)
    lines = pre.run(os.path.abspath(path))
    tokens = []
    for line in lines:
        tokens += tokenize(line.text, '%s:%d' % (line.file, line.number))
    tokens = expand(tokens, pre.macros)
    files = list(pre.files)
    parser = Parser(tokens, pre.macros, [os.path.dirname(os.path.abspath(path))] + include_dirs, files)
    script = parser.parse()
    return script, files


def write_if_changed(path, data):
    """Leaves an unchanged file alone, so that the build does not redo what depends on it."""
    if os.path.exists(path):
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = '%s.%d.tmp' % (path, os.getpid())
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description='Compiles a resource script into C++ tables.')
    ap.add_argument('script')
    ap.add_argument('-o', '--output', required=True)
    ap.add_argument('--blob', help='the binary file of the embedded bytes (default: OUT with .bin)')
    ap.add_argument('--asm', help='the assembler source that includes it (default: OUT with .S)')
    ap.add_argument('-I', dest='includes', action='append', default=[])
    ap.add_argument('-D', dest='defines', action='append', default=[])
    ap.add_argument('--depfile')
    args = ap.parse_args(argv)
    stem = os.path.splitext(args.output)[0]
    blob_path = args.blob or stem + '.bin'
    asm_path = args.asm or stem + '.S'
    defines = {}
    for d in args.defines:
        name, _, value = d.partition('=')
        defines[name] = value if _ else '1'
    try:
        script, files = compile_script(args.script, [os.path.abspath(i) for i in args.includes], defines)
        writer = Writer(script)
        text = writer.write(args.script)
    except (ResourceError, OSError, UnicodeDecodeError) as e:
        sys.stderr.write('%s: error: %s\n' % (args.script, e))
        return 1
    # The bytes first: the sources refer to them.
    write_if_changed(blob_path, bytes(writer.blob))
    write_if_changed(asm_path, asm_source(args.script, os.path.abspath(blob_path)).encode('utf-8'))
    write_if_changed(args.output, text.encode('utf-8'))
    if args.depfile:
        with open(args.depfile, 'w', encoding='utf-8') as f:
            f.write('%s: %s\n' % (args.output.replace(' ', '\\ '),
                                  ' '.join(sorted(set(p.replace(' ', '\\ ') for p in files)))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
