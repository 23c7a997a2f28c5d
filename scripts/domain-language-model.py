#!/usr/bin/env python3
"""Estimates a trigram language model from text files and writes it in ARPA form.

    domain-language-model.py OUT.lm TEXT...

Each line of the texts is one sentence (lines starting with # and blank lines are skipped);
words are separated by white space and lower-cased. The estimate is interpolated absolute
discounting, with one discount per order from the counts of counts (n1 / (n1 + 2 n2)), written
in the back-off form the ARPA format holds: a seen n-gram keeps its interpolated probability and
a history's back-off weight is the mass its discounts set aside.
"""

import math
import sys
from collections import defaultdict

ORDER = 3
BOS, EOS = "<s>", "</s>"


def sentences(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    yield [BOS] + line.lower().split() + [EOS]


def count(paths):
    counts = [defaultdict(int) for _ in range(ORDER + 1)]  # counts[n][ngram tuple]
    for words in sentences(paths):
        for n in range(1, ORDER + 1):
            for i in range(len(words) - n + 1):
                gram = tuple(words[i:i + n])
                if n == 1 and gram == (BOS,):
                    continue  # <s> is never predicted
                counts[n][gram] += 1
    return counts


def discount(grams):
    n1 = sum(1 for c in grams.values() if c == 1)
    n2 = sum(1 for c in grams.values() if c == 2)
    if n1 == 0:
        return 0.5
    return min(0.9, max(0.1, n1 / (n1 + 2 * n2)))


def estimate(counts):
    vocab = sorted(w for (w,) in counts[1])
    prob = [dict() for _ in range(ORDER + 1)]
    bow = [dict() for _ in range(ORDER + 1)]

    # Unigrams, interpolated with the uniform distribution over the vocabulary.
    d = discount(counts[1])
    total = sum(counts[1].values())
    reserved = d * len(counts[1]) / total
    for w in vocab:
        prob[1][(w,)] = (counts[1][(w,)] - d) / total + reserved / len(vocab)

    for n in range(2, ORDER + 1):
        d = discount(counts[n])
        history_total = defaultdict(int)
        history_types = defaultdict(int)
        for gram, c in counts[n].items():
            history_total[gram[:-1]] += c
            history_types[gram[:-1]] += 1

        def lower(gram, n=n):
            # The interpolated probability of the shorter n-gram, backing off as far as needed.
            m = n - 1
            tail = gram[1:]
            weight = 1.0
            while m >= 1:
                if tail in prob[m]:
                    return weight * prob[m][tail]
                weight *= bow[m - 1].get(tail[:-1], 1.0) if m > 1 else 1.0
                tail = tail[1:]
                m -= 1
            return 0.0

        for gram, c in counts[n].items():
            h = gram[:-1]
            gamma = d * history_types[h] / history_total[h]
            prob[n][gram] = (c - d) / history_total[h] + gamma * lower(gram)
        for h, total_h in history_total.items():
            bow[n - 1][h] = d * history_types[h] / total_h
    return vocab, prob, bow


def write(path, vocab, prob, bow):
    def log10(p):
        return math.log10(p) if p > 0 else -99.0

    with open(path, "w", encoding="utf-8") as out:
        out.write("\\data\\\n")
        out.write("ngram 1=%d\n" % (len(prob[1]) + 1))
        for n in range(2, ORDER + 1):
            out.write("ngram %d=%d\n" % (n, len(prob[n])))
        out.write("\n\\1-grams:\n")
        unigrams = [((BOS,), None)] + [((w,), prob[1][(w,)]) for w in vocab]
        for gram, p in unigrams:
            line = "%.6f\t%s" % (-99.0 if p is None else log10(p), gram[0])
            if gram in bow[1]:
                line += "\t%.6f" % log10(bow[1][gram])
            out.write(line + "\n")
        for n in range(2, ORDER + 1):
            out.write("\n\\%d-grams:\n" % n)
            for gram in sorted(prob[n]):
                line = "%.6f\t%s" % (log10(prob[n][gram]), " ".join(gram))
                if n < ORDER and gram in bow[n]:
                    line += "\t%.6f" % log10(bow[n][gram])
                out.write(line + "\n")
        out.write("\n\\end\\\n")


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: domain-language-model.py OUT.lm TEXT...")
    counts = count(argv[2:])
    write(argv[1], *estimate(counts))


if __name__ == "__main__":
    main(sys.argv)
