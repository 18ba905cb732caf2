; lower$ and upper$ follow Unicode's full case mappings in the root locale,
; whatever the user's locale: one character may become several, and a
; capital sigma that ends a word lower-cases to a final sigma.
; RUN: env LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 %vorel %s | FileCheck %s --match-full-lines
        print upper$("straße"), " ", upper$("ﬀ"), " ", upper$("ŉ ΐ ᾳ"), " ", upper$("Iıi")
        print lower$("İ"), " ", len(lower$("İ")), " ", lower$("ǅ"), " ", lower$("𐐀")
        print lower$("ΟΔΟΣ ΣΑΣ."), " ", lower$("ΑΣΑ"), " ", lower$("Σ"), " ", lower$("Α'Σ")
; CHECK:      vorel {{.*}}
; CHECK-NEXT: STRASSE FF ʼN Ϊ́ ΑΙ III
; CHECK-NEXT: i̇ 2 ǆ 𐐨
; CHECK-NEXT: οδος σας. ασα σ α'ς
