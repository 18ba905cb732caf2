# Writes a program of some 34,000 lines whose loop body starts in its 33,754th
# line with tokens and ends past its 33,792nd (where a large file's lines go
# from one block of 1024 to the next, as they are kept packed), with strings,
# integers beyond 32 and 64 bits, a float and a line wider than 65535 columns
# in it.
lines = ['org &2000', '.start']
lines += ['x%d = %d' % (k, k) for k in range(33750)]
lines += ['for i, 0, 2']
for k in range(20):
    lines += ['  equs "ab", i+65',
              '  equb (&1000000000000000000 >> 72) + i',
              '  equb (&10000000000 >> 40) + i + x%d' % k,
              '  equb 2.5*2',
              ' ' * 70000 + 'equb 7']
lines += ['next', '.end', 'save "code.bin", start, end']
print('\n'.join(lines))
