; The definition is tokenised only when the include runs, after this file.
        include "Inputs/amp_macro.inc"
        poke &70
