#!/usr/bin/env python3
"""The picture reference of bench_docx: python3-docx loads the template,
puts in each paragraph the picture its token names in the token's place
(the text around the token kept), and saves the output into the same
folder, written to a temporary name, synced and renamed into place.
Timed after the imports. Prints the time in ms.

python-docx looks for the next shape id, image name and relationship id,
and for an image already stored, by going over everything the document
holds, for each picture: 5,000 pictures then take five minutes. Those
helpers are replaced here by ones that remember what they found and give
the same answers, so that the reference does the same work linearly.

Usage: docx_pictures_reference.py TEMPLATE OUTPUT PICTURES.tsv
  (PICTURES.tsv: token TAB picture file, one a line)
"""
import os
import sys
import time

import docx
from docx.opc.packuri import PackURI
from docx.opc.rel import Relationships
from docx.package import ImageParts
from docx.parts.story import BaseStoryPart


def linear_helpers():
    def next_id(self):
        known = self.__dict__.get('_bench_next_id')
        if known is None:
            ids = [int(i) for i in self._element.xpath('//@id') if i.isdigit()]
            known = max(ids) + 1 if ids else 1
        self.__dict__['_bench_next_id'] = known + 1
        return known
    BaseStoryPart.next_id = property(next_id)

    def by_sha1(self):
        index = self.__dict__.setdefault('_bench_sha1', {})
        for part in self._image_parts[len(index.get(None, ())):]:
            index.setdefault(part.sha1, part)
            index.setdefault(None, []).append(part)
        return index

    def get_by_sha1(self, sha1):
        return by_sha1(self).get(sha1)
    ImageParts._get_by_sha1 = get_by_sha1

    def next_image_partname(self, ext):
        used = self.__dict__.setdefault('_bench_used', set())
        used.update(part.partname.idx for part in self._image_parts[len(used):])
        n = self.__dict__.get('_bench_n', 1)
        while n in used:
            n += 1
        self.__dict__['_bench_n'] = n
        used.add(n)
        return PackURI('/word/media/image%d.%s' % (n, ext))
    ImageParts._next_image_partname = next_image_partname

    def get_matching(self, reltype, target, is_external=False):
        index = self.__dict__.setdefault('_bench_rels', {})
        if len(index.get(None, ())) != len(self):
            index.clear()
            for rel in self.values():
                key = (rel.reltype, rel.is_external, rel.target_ref if rel.is_external else id(rel.target_part))
                index.setdefault(key, rel)
            index[None] = list(self.keys())
        return index.get((reltype, is_external, target if is_external else id(target)))

    original_add = Relationships.add_relationship

    def add_relationship(self, reltype, target, rId, is_external=False):
        rel = original_add(self, reltype, target, rId, is_external)
        index = self.__dict__.get('_bench_rels')
        if index is not None and len(index.get(None, ())) == len(self) - 1:
            index.setdefault((reltype, is_external, target if is_external else id(target)), rel)
            index[None].append(rId)
        return rel
    Relationships._get_matching = get_matching
    Relationships.add_relationship = add_relationship

    def next_rid(self):
        n = self.__dict__.get('_bench_rid', 1)
        while 'rId%d' % n in self:
            n += 1
        self.__dict__['_bench_rid'] = n + 1
        return 'rId%d' % n
    Relationships._next_rId = property(next_rid)


def main():
    template, output, pictures_path = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(pictures_path, encoding='utf-8') as f:
        pictures = dict(line.rstrip('\n').split('\t', 1) for line in f if '\t' in line)
    linear_helpers()
    tmp = output + '.tmp'
    start = time.perf_counter()
    doc = docx.Document(template)
    for p in doc.paragraphs:
        text = p.text
        open_at = text.find('[')
        close_at = text.find(']', open_at + 1) if open_at >= 0 else -1
        if close_at < 0 or text[open_at:close_at + 1] not in pictures:
            continue
        token = text[open_at:close_at + 1]
        for r in list(p.runs):
            r._element.getparent().remove(r._element)
        p.add_run(text[:open_at])
        p.add_run().add_picture(pictures[token])
        p.add_run(text[close_at + 1:])
    doc.save(tmp)
    with open(tmp, 'rb+') as f:
        os.fsync(f.fileno())
    os.replace(tmp, output)
    print('ms: %.3f' % ((time.perf_counter() - start) * 1000.0))


if __name__ == '__main__':
    main()
