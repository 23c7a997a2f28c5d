#!/usr/bin/env python3
"""Writes the recogniser's domain lexicon: the committed pronunciations of words the general
dictionary lacks, and the British (non-rhotic) forms of the domain's words.

    domain-lexicon.py OUT.dict LEXICON DICTIONARY TEXT...

LEXICON is the committed lexicon and DICTIONARY the general one (both "word phones" a line,
alternates as "word(2)"); the domain's words are the lexicon's and those of the TEXTs (one
sentence a line, lines starting with # skipped). Every pronunciation of a domain word, from the
dictionary or the lexicon, gets its non-rhotic form as one more alternate when that form is new:
an R after a vowel and before no vowel is not said ("floor" F L AO, "square" S K W EH), an ER
before no vowel is a schwa ("water" W AO T AH), and the short A before F, TH or S with a
stop is the long one ("plaster" P L AA S T AH). Alternates are numbered after the highest number
the word already has in either file, so none takes the name of one the dictionary holds.
"""

import re
import sys

VOWELS = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER", "EY", "IH", "IY", "OW", "OY", "UH", "UW"}
ALTERNATE = re.compile(r"^(.*)\((\d+)\)$")


def entries(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and not parts[0].startswith("#"):
                yield parts[0], parts[1:]


def base_and_index(name):
    m = ALTERNATE.match(name)
    return (m.group(1), int(m.group(2))) if m else (name, 1)


def non_rhotic(phones):
    out = []
    for i, p in enumerate(phones):
        following = phones[i + 1] if i + 1 < len(phones) else None
        after = phones[i + 2] if i + 2 < len(phones) else None
        before_vowel = following in VOWELS
        if p == "R" and out and out[-1] in VOWELS and not before_vowel:
            continue
        if p == "ER" and not before_vowel:
            out.append("AH")
        elif p == "AE" and (following in ("F", "TH") or (following == "S" and after in ("T", "K", "P"))):
            out.append("AA")
        else:
            out.append(p)
    return out


def domain_words(lexicon, texts):
    words = {base_and_index(name)[0] for name, _ in lexicon}
    for path in texts:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    words.update(line.lower().split())
    return words


def main(argv):
    if len(argv) < 4:
        sys.exit("usage: domain-lexicon.py OUT.dict LEXICON DICTIONARY TEXT...")
    out_path, lexicon_path, dictionary_path, texts = argv[1], argv[2], argv[3], argv[4:]
    lexicon = list(entries(lexicon_path))
    words = domain_words(lexicon, texts)

    prons = {}  # word -> its pronunciations, dictionary's first
    highest = {}  # word -> highest alternate number in either file
    for name, phones in list(entries(dictionary_path)) + lexicon:
        word, index = base_and_index(name)
        if word not in words:
            continue
        highest[word] = max(highest.get(word, 1), index)
        if phones not in prons.setdefault(word, []):
            prons[word].append(phones)

    variants = []
    for word in sorted(prons):
        for phones in list(prons[word]):
            variant = non_rhotic(phones)
            if variant not in prons[word]:
                prons[word].append(variant)
                highest[word] += 1
                variants.append("%s(%d) %s" % (word, highest[word], " ".join(variant)))

    with open(out_path, "w", encoding="utf-8") as out:
        for name, phones in lexicon:
            out.write("%s %s\n" % (name, " ".join(phones)))
        for line in variants:
            out.write(line + "\n")


if __name__ == "__main__":
    main(sys.argv)
