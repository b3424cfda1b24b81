#!/usr/bin/env python3
"""Writes a fuzzer's seed corpus, so that a short run from a fixed seed
reaches the product as well as the checks: for the gateway a few
well-formed calls; for the adapter (--adapter) sequences of calls that put
the pool in the states that matter.

FuzzedDataProvider takes integers, booleans and probabilities from the end
of the input, so each seed is written as the list of values in the order
fuzz_gateway.cpp or fuzz_adapter.cpp consumes them, then reversed into
bytes.

Usage: fuzz_seeds.py [--adapter] <folder>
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

# fuzz_adapter.cpp: its calls, by the number that selects them.
PRODUCT, SPOILT, PROBE, RELEASE, CLEAR = 0, 4, 5, 7, 8
ROWS = [40, 1000, 8000]
CAP_DOUBLES = 262144 // 8  # the pool's cap in that build


class Sequence(Seed):
    def range(self, value, low, high):
        """ConsumeIntegralInRange: as many bytes as high - low needs."""
        span = high - low
        width = (span.bit_length() + 7) // 8
        if width:
            self.uint(value - low, width)

    def boolean(self, value):
        self.byte(1 if value else 0)

    def product(self, n, m, scale, nlhs=1, fail_at=0):
        self.range(PRODUCT, 0, 9)
        self.range(scale, 0, 2)
        self.range(n, 0, ROWS[scale])
        self.range(m, 0, 10)
        self.range(nlhs, 0, 1)
        self.boolean(fail_at)
        if fail_at:
            self.range(fail_at, 1, 8)
        self.uint(n * 1000 + m, 8)  # the generator's seed
        self.boolean(True)  # S of two dimensions
        return self

    def probe(self, sizes, fail=False, free=True):
        self.range(PROBE, 0, 9)
        self.range(len(sizes), 1, 5)
        self.boolean(False)  # sizes up to twice the cap
        for size in sizes:
            self.range(size, 0, 2 * CAP_DOUBLES)
            self.boolean(True)  # every element written
            self.boolean(free)
        self.boolean(fail)
        self.probability(True)  # no request past size_t
        self.range(0, 0, 6)  # no copies of dimensions
        self.range(-1, -1, 40)  # no output
        self.boolean(False)  # no failed allocation
        self.range(2, 2, 40)  # a 1-by-1 input
        return self

    def release(self, nlhs=0):
        self.range(RELEASE, 0, 9)
        self.range(nlhs, 0, 2)
        return self

    def clear(self):
        self.range(CLEAR, 0, 9)
        return self


# A block under the cap, so that it stays in the pool from call to call.
KEPT = CAP_DOUBLES * 7 // 8
ADAPTER_SEEDS = {
    # After an error with the blocks written, a smaller call reuses them
    # and a larger one must still find their tails zero.
    "reuse_after_error": Sequence().probe([KEPT], fail=True, free=False)
    .probe([KEPT * 6 // 10]).probe([KEPT]).data(),
    # Products far over the cap, just over it (one of Q and R is kept),
    # under it, and a small one after a large one.
    "products": Sequence().product(4000, 9, 2).product(2500, 9, 2).product(1000, 3, 1)
    .product(4000, 9, 2).product(7, 2, 0).product(0, 4, 0).data(),
    # A failed allocation at each step of a call, cold and warm.
    "failures": Sequence().product(900, 5, 1, fail_at=1).product(900, 5, 1, fail_at=4)
    .product(900, 5, 1, fail_at=6).product(900, 5, 1).product(900, 5, 1, fail_at=6).data(),
    # The release call, a refused one, and clear.
    "release": Sequence().product(1000, 8, 1).release().product(1000, 8, 1).release(nlhs=1)
    .clear().product(30, 2, 0).data(),
}

if __name__ == "__main__":
    adapter = sys.argv[1] == "--adapter"
    folder = sys.argv[2] if adapter else sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in (ADAPTER_SEEDS if adapter else SEEDS).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
