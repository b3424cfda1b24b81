#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: a few well-formed calls, so that a short
run from a fixed seed reaches the product as well as the checks.

FuzzedDataProvider takes integers, booleans and probabilities from the end
of the input, so each seed is written as the list of values in the order
fuzz_gateway.cpp consumes them, then reversed into bytes.

Usage: fuzz_seeds.py <folder>
"""
import os
import sys

SPECIAL = [0, 1, 2, 3, 7, 46340, 46341, 65536, 1 << 20, 2**30 - 1, 2**31 - 2, 2**31 - 1]


class Seed:
    def __init__(self):
        self.tail = []  # bytes in the order they are consumed

    def byte(self, value):
        self.tail.append(value & 0xFF)

    def uint(self, value, width):
        # Consumed most significant byte first.
        for shift in range(8 * (width - 1), -8, -8):
            self.byte(value >> shift)

    def small(self, value):
        self.byte(value)  # any range below 256

    def dimension(self, value):
        if value in SPECIAL:
            self.small(1)
            self.small(SPECIAL.index(value))
        else:
            self.small(0)
            self.small(1)
            self.small(value)  # 0..40

    def probability(self, high):
        self.uint(0xFFFFFFFF if high else 0, 4)

    def zero_double(self):
        self.small(0)  # no half-range shift
        self.uint(0xFFFFFFFFFFFFFFFF, 8)  # lowest + range * 1.0 = 0.0

    def array(self, dims, numel):
        self.small(len(dims) - 2)
        for d in dims:
            self.dimension(d)
        self.uint(numel, 2)
        self.probability(True)  # double
        self.probability(True)  # not complex
        self.probability(True)  # not sparse
        for _ in range(numel):
            self.zero_double()

    def data(self):
        return bytes(reversed(self.tail))


def call(shapes, nlhs=1):
    seed = Seed()
    seed.small(len(shapes))
    for dims, numel in shapes:
        seed.array(dims, numel)
    seed.small(nlhs)
    return seed.data()


SEEDS = {
    "column_call": call([([3, 1], 3), ([3, 2], 6), ([3, 2], 6), ([1, 1], 1)]),
    "no_pairs": call([([2, 1], 2), ([2, 0], 0), ([0, 0], 0), ([1, 1], 1)]),
    "no_rows": call([([0, 0], 0), ([0, 3], 0), ([0, 0], 0), ([0, 0], 0)], nlhs=0),
    "three_d_s": call([([2, 1], 2), ([2, 2, 2], 8), ([4, 1], 4), ([1, 3], 3), ([1, 1], 1)]),
}

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
