#!/usr/bin/env python3
"""Checks that every text the program shows has its English translation.

  check-translations.py complete LUPDATE SOURCE_DIR
      Reads the sources with lupdate into a copy of translations/hostrune_en.ts and fails on any text that has no
      finished English translation, or whose translation drops or adds a %1-style place holder.
  check-translations.py literals SOURCE_DIR
      Fails on Chinese string literals in src/ that are not inside a translation call (tr, translate,
      QT_TR_NOOP, QT_TRANSLATE_NOOP) and not an object name; the few that must stay Chinese in every language are
      listed in translations/untranslated.txt with the reason.
"""
import fnmatch
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TS_NAME = os.path.join("translations", "hostrune_en.ts")
ALLOW_NAME = os.path.join("translations", "untranslated.txt")

# CJK punctuation, ideographs and full-width forms: what marks a text as Chinese.
CHINESE = re.compile("[\u3000-\u303f\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]")
PLACE_HOLDER = re.compile(r"%L?(\d+)")
TRANSLATING = {"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3", "QT_TR_NOOP_UTF8"}
# Calls whose text argument is only passed on: the call around them decides.
PASSING = {"QStringLiteral", "QString", "fromUtf8", "QLatin1String", "QStringView", "QByteArrayLiteral"}
# Chinese object names find widgets in tests and scripts; the person never reads them. They are set directly, or
# handed to a helper that sets them: those follow the naming rule, a role word and the control's kind, then maybe a
# number (Ping_按钮, 宽度_编辑框, 单选框14).
NAMING = {"setObjectName", "findChild", "findChildren"}
OBJECT_NAME = re.compile(r"^\w*(按钮|编辑框|标签|列表框|分组框|单选框|选择框|复选框|组合框|时钟|状态条|图标)\d*$")


def message_text(element):
    """The text of a .ts element; lupdate writes a carriage return as <byte value="xd"/>."""
    if element is None:
        return None
    text = element.text or ""
    for child in element:
        if child.tag == "byte":
            value = child.get("value", "")
            text += chr(int(value[1:], 16) if value.startswith("x") else int(value))
        text += child.tail or ""
    return text


def check_complete(lupdate, source_dir):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        ts = os.path.join(scratch, "hostrune_en.ts")
        shutil.copyfile(os.path.join(source_dir, TS_NAME), ts)
        run = subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", "-source-language", "zh_CN",
                              "-target-language", "en", os.path.join(source_dir, "src"), "-ts", ts],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        # lupdate's warnings name texts it could not place in a context (a tr() outside a class with Q_OBJECT).
        for line in (run.stdout + run.stderr).splitlines():
            if "tr()" in line or "Qualifying with unknown" in line or "Cannot" in line:
                failures.append("lupdate: " + line)
        for context in ElementTree.parse(ts).getroot().iter("context"):
            name = context.findtext("name")
            for message in context.iter("message"):
                source = message_text(message.find("source")) or ""
                translation = message.find("translation")
                text = message_text(translation)
                where = "%s: %r" % (name, source)
                if translation is None or translation.get("type") == "unfinished" or not text:
                    failures.append("no English text: " + where)
                elif set(PLACE_HOLDER.findall(source)) != set(PLACE_HOLDER.findall(text)):
                    failures.append("place holders differ: %s -> %r" % (where, text))
    for failure in failures:
        print(failure)
    print("%d texts without a usable English translation" % len(failures))
    return 1 if failures else 0


def tokens(text):
    """Yields (kind, value, line) for identifiers, string literals and the brackets; comments are skipped."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i):
            open_end = text.index("(", i)
            delimiter = ")" + text[i + 2:open_end] + '"'
            end = text.index(delimiter, open_end) + len(delimiter)
            yield "string", text[open_end + 1:end - len(delimiter)], line
            line += text.count("\n", i, end)
            i = end
        elif c.isdigit():
            # A number, digit separators (1'000) included.
            while i < n and (text[i].isalnum() or text[i] in "_.'"):
                i += 1
        elif c == '"' or c == "'":
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                yield "string", text[i + 1:j], line
            i = j + 1
        elif c.isalpha() or c == "_":
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            word = text[i:j]
            # A prefix of a literal (u8"", u"", L"") is part of it.
            if j < n and text[j] in "\"'" and word in ("u8", "u", "U", "L"):
                i = j
                continue
            yield "word", word, line
            i = j
        elif c in "(){}[];":
            yield c, c, line
            i += 1
        elif c == "#" and text.startswith("#include", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        else:
            i += 1


def untranslated_literals(path, text):
    """The Chinese literals of one file that no translation call or object-name call holds: (line, literal)."""
    found = []
    stack = []  # the word before each open bracket, or the bracket itself
    previous = None
    for kind, value, line in tokens(text):
        if kind == "(":
            stack.append(previous[1] if previous and previous[0] == "word" else "(")
        elif kind in "{[":
            stack.append(kind)
        elif kind in ")}]":
            if stack:
                stack.pop()
        elif kind == ";":
            # A statement ends every call still open (recovers from brackets inside macros).
            while stack and stack[-1] not in "{[":
                stack.pop()
        elif kind == "string" and CHINESE.search(value):
            callers = [word for word in reversed(stack) if word not in PASSING]
            caller = callers[0] if callers else None
            if caller not in TRANSLATING and caller not in NAMING and not OBJECT_NAME.match(value):
                found.append((line, value))
        previous = (kind, value)
    return found


def read_allowed(source_dir):
    """translations/untranslated.txt: "path-pattern<TAB>text-or-*" lines; '#' lines give the reasons."""
    allowed = []
    with open(os.path.join(source_dir, ALLOW_NAME), encoding="utf-8") as lines:
        for raw in lines:
            entry = raw.rstrip("\n")
            if not entry.strip() or entry.lstrip().startswith("#"):
                continue
            pattern, _, literal = entry.partition("\t")
            allowed.append((pattern.strip(), literal.strip() or "*"))
    return allowed


def check_literals(source_dir):
    allowed = read_allowed(source_dir)
    failures = 0
    for folder, _, files in sorted(os.walk(os.path.join(source_dir, "src"))):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_dir).replace(os.sep, "/")
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for line, literal in untranslated_literals(relative, text):
                if any(fnmatch.fnmatch(relative, pattern) and (wanted == "*" or wanted == literal)
                       for pattern, wanted in allowed):
                    continue
                print('%s:%d: Chinese text outside a translation call: "%s"' % (relative, line, literal))
                failures += 1
    print("%d Chinese texts outside translation calls" % failures)
    return 1 if failures else 0


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "complete":
        return check_complete(arguments[1], arguments[2])
    if len(arguments) == 2 and arguments[0] == "literals":
        return check_literals(arguments[1])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
