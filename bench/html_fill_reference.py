#!/usr/bin/env python3
"""Reference for bench_html: the same HTML template fill in one pass.

Reads the template, decodes it, replaces constant and field tokens and the
function calls (their results come from the table), rewrites the charset
declaration of the head, encodes the page (characters the encoding lacks as
character references) and writes it. Prints the best time of the rounds.

usage: html_fill_reference.py TEMPLATE TABLES.json OUTPUT ENCODING CHARSET ROUNDS
"""
import json
import re
import sys
import time

TOKEN = r'\[[^\[\]]*\]'
NAMES = '|'.join(['Inwords', 'inwords', 'Lower', 'LongDate', 'Groups'])
# A call: a whole name (no letter or digit before it), its argument up to
# the first ")" outside tokens.
PATTERN = re.compile(r'(?P<call>(?<![^\W_])(?P<name>' + NAMES + r')\((?P<arg>(?:[^()\[]|' + TOKEN +
                     r'|\[)*?)\))|(?P<token>' + TOKEN + ')')
TOKEN_ONLY = re.compile(TOKEN)
HEAD_END = re.compile(r'</head', re.IGNORECASE)
CHARSET = re.compile(r'(<meta\b[^>]*?charset\s*=\s*["\']?)[\w.:-]*', re.IGNORECASE)


def fill(text, constants, values, results):
    def token(match):
        t = match.group(0)
        inner = t[1:-1]
        if inner in constants:
            return constants[inner]
        return values.get(t, t)

    def replace(match):
        if match.group('token') is not None:
            return token(match)
        name = match.group('name')
        argument = TOKEN_ONLY.sub(token, match.group('arg'))
        call = name + '(' + argument + ')'
        return results.get(call, call)

    return PATTERN.sub(replace, text)


def run(template, tables, output, encoding, charset):
    with open(template, 'rb') as f:
        data = f.read()
    text = data.decode(encoding)
    page = fill(text, tables['constants'], tables['values'], tables['results'])
    end = HEAD_END.search(page)
    head, rest = (page, '') if end is None else (page[:end.start()], page[end.start():])
    head = CHARSET.sub(lambda m: m.group(1) + charset, head, count=1)
    out = (head + rest).encode(encoding, 'xmlcharrefreplace')
    with open(output, 'wb') as f:
        f.write(out)


def main():
    template, tables_path, output, encoding, charset, rounds = sys.argv[1:7]
    with open(tables_path, encoding='utf-8') as f:
        tables = json.load(f)
    best = None
    for _ in range(int(rounds)):
        start = time.perf_counter()
        run(template, tables, output, encoding, charset)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print('%.3f' % (best * 1000.0))


if __name__ == '__main__':
    main()
