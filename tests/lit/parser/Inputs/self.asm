include "Inputs/self.asm"
