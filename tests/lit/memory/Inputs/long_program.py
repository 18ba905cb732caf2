"""Writes a long program of labelled blocks (prog.asm) and the bytes its
save must write (want.bin), worked out here from the block layout."""
import sys

blocks = int(sys.argv[1])
start = 0x1000
size = 9  # equb 2 + equw 2 + lda #imm 2 + jsr 3


def addr(k):
    return start + size * k


lines = ["        org &%X" % start]
want = bytearray()
for k in range(blocks):
    lines += [
        ".L%d" % k,
        "        equb %d & &FF, %d DIV 256" % (k, k),
        "        equw L%d" % (k + 1),  # defined further on
        "        lda #(%d*3+7) & &FF" % k,
        "        jsr L%d" % (k + 1),
    ]
    nxt = addr(k + 1)
    want += bytes([k & 0xFF, k >> 8, nxt & 0xFF, nxt >> 8, 0xA9, (k * 3 + 7) & 0xFF,
                   0x20, nxt & 0xFF, nxt >> 8])
lines += [".L%d" % blocks, '        save "out.bin", &%X, L%d' % (start, blocks)]
with open("prog.asm", "w") as f:
    f.write("\n".join(lines) + "\n")
with open("want.bin", "wb") as f:
    f.write(want)
