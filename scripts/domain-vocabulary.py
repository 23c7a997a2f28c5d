#!/usr/bin/env python3
"""Writes the recogniser's vocabulary: the general dictionary cut down to the words it needs.

    domain-vocabulary.py OUT.dict WORDS LANGUAGE_MODEL DICTIONARY TEXT...

OUT.dict holds every pronunciation DICTIONARY (cmudict's form, "word phones" a line, alternates
as "word(2)") has of the WORDS most probable words of LANGUAGE_MODEL (the general model, read
with sphinxbase, so its binary form is read as the recogniser reads it) and of every word of the
TEXTs (one sentence a line, lines starting with # skipped), in the dictionary's order. A
search over fewer words has fewer words to confuse and fewer HMMs to score.
"""

import ctypes
import ctypes.util
import re
import sys

NGRAM_AUTO = 0
ALTERNATE = re.compile(r"^(.*)\(\d+\)$")


def sphinxbase():
    name = ctypes.util.find_library("sphinxbase")
    if not name:
        sys.exit("domain-vocabulary.py: libsphinxbase is not installed")
    lib = ctypes.CDLL(name)
    lib.err_set_logfp.argtypes = [ctypes.c_void_p]
    lib.logmath_init.restype = ctypes.c_void_p
    lib.logmath_init.argtypes = [ctypes.c_double, ctypes.c_int, ctypes.c_int]
    lib.logmath_free.argtypes = [ctypes.c_void_p]
    lib.ngram_model_read.restype = ctypes.c_void_p
    lib.ngram_model_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
    lib.ngram_model_free.argtypes = [ctypes.c_void_p]
    lib.ngram_model_get_counts.restype = ctypes.POINTER(ctypes.c_uint32)
    lib.ngram_model_get_counts.argtypes = [ctypes.c_void_p]
    lib.ngram_word.restype = ctypes.c_char_p
    lib.ngram_word.argtypes = [ctypes.c_void_p, ctypes.c_int32]
    lib.ngram_prob.restype = ctypes.c_int32
    lib.ngram_prob.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int32]
    return lib


def most_probable_words(path, count):
    """The model's `count` words of highest unigram probability (sentence marks left out)."""
    lib = sphinxbase()
    lib.err_set_logfp(None)
    logmath = lib.logmath_init(1.0001, 0, 0)
    model = lib.ngram_model_read(None, path.encode(), NGRAM_AUTO, logmath)
    if not model:
        sys.exit("domain-vocabulary.py: %s is not a language model sphinxbase reads" % path)
    ranked = []
    word = (ctypes.c_char_p * 1)()
    for wid in range(lib.ngram_model_get_counts(model)[0]):
        word[0] = lib.ngram_word(model, wid)
        if word[0] and not word[0].startswith(b"<"):
            ranked.append((-lib.ngram_prob(model, word, 1), word[0].decode("utf-8")))
    lib.ngram_model_free(model)
    lib.logmath_free(logmath)
    ranked.sort()
    return {w for _, w in ranked[:count]}


def text_words(paths):
    words = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.startswith("#"):
                    words.update(line.lower().split())
    return words


def main(argv):
    if len(argv) < 5:
        sys.exit("usage: domain-vocabulary.py OUT.dict WORDS LANGUAGE_MODEL DICTIONARY TEXT...")
    out_path, count, model, dictionary, texts = argv[1], int(argv[2]), argv[3], argv[4], argv[5:]
    kept = most_probable_words(model, count) | text_words(texts)
    with open(dictionary, encoding="utf-8") as f, open(out_path, "w", encoding="utf-8") as out:
        for line in f:
            name = line.split(" ", 1)[0]
            m = ALTERNATE.match(name)
            if (m.group(1) if m else name) in kept:
                out.write(line)


if __name__ == "__main__":
    main(sys.argv)
