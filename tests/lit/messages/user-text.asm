; A text from the user that a message quotes (a name, a token, a file name)
; is cut after 200 characters and shows its control characters escaped, so
; that one message stays one line; the message's own text is unchanged.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %errcases %s 1 2 3 4
;
; A 1 MB identifier gives a short line.
; RUN: python3 -c "print('x' * 1048576)" > long.asm
; RUN: not %vorel long.asm 2> err.txt
; RUN: FileCheck --check-prefix=LONG --match-full-lines %s < err.txt
; LONG: *** error in pass 1: file {{.*}}long.asm, line 1: unexpected identifier '{{(x{200})}}...'
;
; Raw control characters in a string literal that names a file.
; RUN: printf 'incbin "x\033[1my\001"\n' > esc.asm
; RUN: not %vorel esc.asm 2> err.txt
; RUN: FileCheck --check-prefix=ESC --match-full-lines %s < err.txt
; ESC: *** error in pass 1: file {{.*}}esc.asm, line 1: failed to open binary file '{{.*}}/x\x1b[1my\x01': No such file or directory
;
; A line feed in the name of the input file: in the progress line, in the
; failure to open it, and in the head of a message about one of its lines.
; RUN: python3 -c "open('a\nb.asm', 'w').write('bogus\n')"
; RUN: not python3 -c "import subprocess, sys; sys.exit(subprocess.run([sys.argv[1], '-v', 'a\nb.asm']).returncode)" %vorel > out.txt 2> err.txt
; RUN: FileCheck --check-prefix=LF-OUT --match-full-lines %s < out.txt
; RUN: FileCheck --check-prefix=LF-ERR --match-full-lines %s < err.txt
; LF-OUT: Parsing "{{.*}}/a\nb.asm"
; LF-ERR: *** error in pass 1: file {{.*}}/a\nb.asm, line 1: unexpected identifier 'bogus'
; RUN: not python3 -c "import subprocess, sys; sys.exit(subprocess.run([sys.argv[1], 'no\nne.asm']).returncode)" %vorel 2> err.txt
; RUN: FileCheck --check-prefix=LF-MISSING --match-full-lines %s < err.txt
; LF-MISSING: *** error in pass 1: failed to open source file '{{.*}}/no\nne.asm': No such file or directory
;
; A -D name of 300 characters given twice.
; RUN: not python3 -c "import subprocess, sys; d = 'd' * 300 + '=1'; sys.exit(subprocess.run([sys.argv[1], '-D', d, '-D', d, 'x.asm']).returncode)" %vorel 2> err.txt
; RUN: FileCheck --check-prefix=DEFINE --match-full-lines %s < err.txt
; DEFINE: *** error in command line: symbol '{{(d{200})}}...' in '-D' option already exists
;
; An argument that the option parser rejects.
; RUN: not %vorel x.asm "y	z" 2> err.txt
; RUN: FileCheck --check-prefix=PARSER --match-full-lines %s < err.txt
; PARSER: The following argument was not expected: y\tz

if CASE = 1
; C1: *** error in pass 1: failed to open source file '{{/.*n}}...': File name too long
        include "n" * 300
elif CASE = 2
        macro mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
        endmacro
; C2: *** error in pass 1: file {{.*}}user-text.asm, line [[@LINE+1]]: macro '{{(m{200})}}...' already exists
        macro mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
        endmacro
elif CASE = 3
; C3: *** error in pass 2: file {{.*}}user-text.asm, line [[@LINE+1]]: cannot export '{{(e{200})}}...' (not a global)
        export "e.txt", eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee
elif CASE = 4
; C4: *** error in pass 1: file {{.*}}user-text.asm, line [[@LINE+1]]: syntax error near '"{{(s{199})}}...'
        x = 1 "ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
endif
