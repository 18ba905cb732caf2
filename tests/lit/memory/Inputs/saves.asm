; An included file whose code has images of its own.
        org &3000
        equb &31
        save "inc.bin", &3000, &3001
        equb &32
        save "inc2.bin", &3000, &3002
