"""Random edits of a file for the cheap fuzzers of the readers: characters replaced by ones
the reader cares about, runs cut out or doubled, the file cut short."""

import random

NUMBERS = b"0123456789.-+eEinfa x\n\0\xff"  # what numbers and their failures are made of


def mutants(data, count, seed, alphabet=NUMBERS, edits=4, cut_short=True):
    """`count` edited copies of `data` (bytes), each with 1 to `edits` edits."""
    rnd = random.Random(seed)
    for _ in range(count):
        b = bytearray(data)
        for _ in range(rnd.randint(1, edits)):
            at = rnd.randrange(len(b))
            op = rnd.randrange(4 if cut_short else 3)
            if op == 0:
                b[at] = rnd.choice(alphabet)
            elif op == 1:
                del b[at:at + rnd.randint(1, 20)]
            elif op == 2:
                b[at:at] = b[at:at + rnd.randint(1, 20)]
            else:
                del b[at:]
        if b:
            yield bytes(b)
