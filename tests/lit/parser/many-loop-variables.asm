; Loops with many different variable names, each name in its own loop:
; every variable reads its own values and `next` advances each, however
; many names the loops before it have used.
; RUN: rm -rf %t && mkdir -p %t && cd %t
; RUN: %vorel %s > out.txt 2> err.txt
; RUN: count 0 < err.txt
; RUN: FileCheck --match-full-lines %s < out.txt
; RUN: wc -c < code.bin | FileCheck --check-prefix=SIZE %s
; RUN: od -An -tu2 -v -N 8 code.bin | FileCheck --check-prefix=HEAD --match-full-lines %s
; RUN: od -An -tu2 -v -j 1016 code.bin | FileCheck --check-prefix=TAIL --match-full-lines %s

; SIZE: 1040
; HEAD: 0 1 1 2
; TAIL: 254 255 255 256 256 257 257 258
; TAIL-NEXT: 258 259 259 260
; CHECK:      254
; CHECK-NEXT: 255
; CHECK-NEXT: 255
; CHECK-NEXT: 256
; CHECK-NEXT: 256
; CHECK-NEXT: 257
; CHECK-NEXT: 257
; CHECK-NEXT: 258
; CHECK-NEXT: 258
; CHECK-NEXT: 259
; CHECK-NEXT: 259
; CHECK-NEXT: 260
; CHECK-NEXT: 0

        org &2000
.start
        for v0, 0, 0 + 1 : equw v0 : next
        for v1, 1, 1 + 1 : equw v1 : next
        for v2, 2, 2 + 1 : equw v2 : next
        for v3, 3, 3 + 1 : equw v3 : next
        for v4, 4, 4 + 1 : equw v4 : next
        for v5, 5, 5 + 1 : equw v5 : next
        for v6, 6, 6 + 1 : equw v6 : next
        for v7, 7, 7 + 1 : equw v7 : next
        for v8, 8, 8 + 1 : equw v8 : next
        for v9, 9, 9 + 1 : equw v9 : next
        for v10, 10, 10 + 1 : equw v10 : next
        for v11, 11, 11 + 1 : equw v11 : next
        for v12, 12, 12 + 1 : equw v12 : next
        for v13, 13, 13 + 1 : equw v13 : next
        for v14, 14, 14 + 1 : equw v14 : next
        for v15, 15, 15 + 1 : equw v15 : next
        for v16, 16, 16 + 1 : equw v16 : next
        for v17, 17, 17 + 1 : equw v17 : next
        for v18, 18, 18 + 1 : equw v18 : next
        for v19, 19, 19 + 1 : equw v19 : next
        for v20, 20, 20 + 1 : equw v20 : next
        for v21, 21, 21 + 1 : equw v21 : next
        for v22, 22, 22 + 1 : equw v22 : next
        for v23, 23, 23 + 1 : equw v23 : next
        for v24, 24, 24 + 1 : equw v24 : next
        for v25, 25, 25 + 1 : equw v25 : next
        for v26, 26, 26 + 1 : equw v26 : next
        for v27, 27, 27 + 1 : equw v27 : next
        for v28, 28, 28 + 1 : equw v28 : next
        for v29, 29, 29 + 1 : equw v29 : next
        for v30, 30, 30 + 1 : equw v30 : next
        for v31, 31, 31 + 1 : equw v31 : next
        for v32, 32, 32 + 1 : equw v32 : next
        for v33, 33, 33 + 1 : equw v33 : next
        for v34, 34, 34 + 1 : equw v34 : next
        for v35, 35, 35 + 1 : equw v35 : next
        for v36, 36, 36 + 1 : equw v36 : next
        for v37, 37, 37 + 1 : equw v37 : next
        for v38, 38, 38 + 1 : equw v38 : next
        for v39, 39, 39 + 1 : equw v39 : next
        for v40, 40, 40 + 1 : equw v40 : next
        for v41, 41, 41 + 1 : equw v41 : next
        for v42, 42, 42 + 1 : equw v42 : next
        for v43, 43, 43 + 1 : equw v43 : next
        for v44, 44, 44 + 1 : equw v44 : next
        for v45, 45, 45 + 1 : equw v45 : next
        for v46, 46, 46 + 1 : equw v46 : next
        for v47, 47, 47 + 1 : equw v47 : next
        for v48, 48, 48 + 1 : equw v48 : next
        for v49, 49, 49 + 1 : equw v49 : next
        for v50, 50, 50 + 1 : equw v50 : next
        for v51, 51, 51 + 1 : equw v51 : next
        for v52, 52, 52 + 1 : equw v52 : next
        for v53, 53, 53 + 1 : equw v53 : next
        for v54, 54, 54 + 1 : equw v54 : next
        for v55, 55, 55 + 1 : equw v55 : next
        for v56, 56, 56 + 1 : equw v56 : next
        for v57, 57, 57 + 1 : equw v57 : next
        for v58, 58, 58 + 1 : equw v58 : next
        for v59, 59, 59 + 1 : equw v59 : next
        for v60, 60, 60 + 1 : equw v60 : next
        for v61, 61, 61 + 1 : equw v61 : next
        for v62, 62, 62 + 1 : equw v62 : next
        for v63, 63, 63 + 1 : equw v63 : next
        for v64, 64, 64 + 1 : equw v64 : next
        for v65, 65, 65 + 1 : equw v65 : next
        for v66, 66, 66 + 1 : equw v66 : next
        for v67, 67, 67 + 1 : equw v67 : next
        for v68, 68, 68 + 1 : equw v68 : next
        for v69, 69, 69 + 1 : equw v69 : next
        for v70, 70, 70 + 1 : equw v70 : next
        for v71, 71, 71 + 1 : equw v71 : next
        for v72, 72, 72 + 1 : equw v72 : next
        for v73, 73, 73 + 1 : equw v73 : next
        for v74, 74, 74 + 1 : equw v74 : next
        for v75, 75, 75 + 1 : equw v75 : next
        for v76, 76, 76 + 1 : equw v76 : next
        for v77, 77, 77 + 1 : equw v77 : next
        for v78, 78, 78 + 1 : equw v78 : next
        for v79, 79, 79 + 1 : equw v79 : next
        for v80, 80, 80 + 1 : equw v80 : next
        for v81, 81, 81 + 1 : equw v81 : next
        for v82, 82, 82 + 1 : equw v82 : next
        for v83, 83, 83 + 1 : equw v83 : next
        for v84, 84, 84 + 1 : equw v84 : next
        for v85, 85, 85 + 1 : equw v85 : next
        for v86, 86, 86 + 1 : equw v86 : next
        for v87, 87, 87 + 1 : equw v87 : next
        for v88, 88, 88 + 1 : equw v88 : next
        for v89, 89, 89 + 1 : equw v89 : next
        for v90, 90, 90 + 1 : equw v90 : next
        for v91, 91, 91 + 1 : equw v91 : next
        for v92, 92, 92 + 1 : equw v92 : next
        for v93, 93, 93 + 1 : equw v93 : next
        for v94, 94, 94 + 1 : equw v94 : next
        for v95, 95, 95 + 1 : equw v95 : next
        for v96, 96, 96 + 1 : equw v96 : next
        for v97, 97, 97 + 1 : equw v97 : next
        for v98, 98, 98 + 1 : equw v98 : next
        for v99, 99, 99 + 1 : equw v99 : next
        for v100, 100, 100 + 1 : equw v100 : next
        for v101, 101, 101 + 1 : equw v101 : next
        for v102, 102, 102 + 1 : equw v102 : next
        for v103, 103, 103 + 1 : equw v103 : next
        for v104, 104, 104 + 1 : equw v104 : next
        for v105, 105, 105 + 1 : equw v105 : next
        for v106, 106, 106 + 1 : equw v106 : next
        for v107, 107, 107 + 1 : equw v107 : next
        for v108, 108, 108 + 1 : equw v108 : next
        for v109, 109, 109 + 1 : equw v109 : next
        for v110, 110, 110 + 1 : equw v110 : next
        for v111, 111, 111 + 1 : equw v111 : next
        for v112, 112, 112 + 1 : equw v112 : next
        for v113, 113, 113 + 1 : equw v113 : next
        for v114, 114, 114 + 1 : equw v114 : next
        for v115, 115, 115 + 1 : equw v115 : next
        for v116, 116, 116 + 1 : equw v116 : next
        for v117, 117, 117 + 1 : equw v117 : next
        for v118, 118, 118 + 1 : equw v118 : next
        for v119, 119, 119 + 1 : equw v119 : next
        for v120, 120, 120 + 1 : equw v120 : next
        for v121, 121, 121 + 1 : equw v121 : next
        for v122, 122, 122 + 1 : equw v122 : next
        for v123, 123, 123 + 1 : equw v123 : next
        for v124, 124, 124 + 1 : equw v124 : next
        for v125, 125, 125 + 1 : equw v125 : next
        for v126, 126, 126 + 1 : equw v126 : next
        for v127, 127, 127 + 1 : equw v127 : next
        for v128, 128, 128 + 1 : equw v128 : next
        for v129, 129, 129 + 1 : equw v129 : next
        for v130, 130, 130 + 1 : equw v130 : next
        for v131, 131, 131 + 1 : equw v131 : next
        for v132, 132, 132 + 1 : equw v132 : next
        for v133, 133, 133 + 1 : equw v133 : next
        for v134, 134, 134 + 1 : equw v134 : next
        for v135, 135, 135 + 1 : equw v135 : next
        for v136, 136, 136 + 1 : equw v136 : next
        for v137, 137, 137 + 1 : equw v137 : next
        for v138, 138, 138 + 1 : equw v138 : next
        for v139, 139, 139 + 1 : equw v139 : next
        for v140, 140, 140 + 1 : equw v140 : next
        for v141, 141, 141 + 1 : equw v141 : next
        for v142, 142, 142 + 1 : equw v142 : next
        for v143, 143, 143 + 1 : equw v143 : next
        for v144, 144, 144 + 1 : equw v144 : next
        for v145, 145, 145 + 1 : equw v145 : next
        for v146, 146, 146 + 1 : equw v146 : next
        for v147, 147, 147 + 1 : equw v147 : next
        for v148, 148, 148 + 1 : equw v148 : next
        for v149, 149, 149 + 1 : equw v149 : next
        for v150, 150, 150 + 1 : equw v150 : next
        for v151, 151, 151 + 1 : equw v151 : next
        for v152, 152, 152 + 1 : equw v152 : next
        for v153, 153, 153 + 1 : equw v153 : next
        for v154, 154, 154 + 1 : equw v154 : next
        for v155, 155, 155 + 1 : equw v155 : next
        for v156, 156, 156 + 1 : equw v156 : next
        for v157, 157, 157 + 1 : equw v157 : next
        for v158, 158, 158 + 1 : equw v158 : next
        for v159, 159, 159 + 1 : equw v159 : next
        for v160, 160, 160 + 1 : equw v160 : next
        for v161, 161, 161 + 1 : equw v161 : next
        for v162, 162, 162 + 1 : equw v162 : next
        for v163, 163, 163 + 1 : equw v163 : next
        for v164, 164, 164 + 1 : equw v164 : next
        for v165, 165, 165 + 1 : equw v165 : next
        for v166, 166, 166 + 1 : equw v166 : next
        for v167, 167, 167 + 1 : equw v167 : next
        for v168, 168, 168 + 1 : equw v168 : next
        for v169, 169, 169 + 1 : equw v169 : next
        for v170, 170, 170 + 1 : equw v170 : next
        for v171, 171, 171 + 1 : equw v171 : next
        for v172, 172, 172 + 1 : equw v172 : next
        for v173, 173, 173 + 1 : equw v173 : next
        for v174, 174, 174 + 1 : equw v174 : next
        for v175, 175, 175 + 1 : equw v175 : next
        for v176, 176, 176 + 1 : equw v176 : next
        for v177, 177, 177 + 1 : equw v177 : next
        for v178, 178, 178 + 1 : equw v178 : next
        for v179, 179, 179 + 1 : equw v179 : next
        for v180, 180, 180 + 1 : equw v180 : next
        for v181, 181, 181 + 1 : equw v181 : next
        for v182, 182, 182 + 1 : equw v182 : next
        for v183, 183, 183 + 1 : equw v183 : next
        for v184, 184, 184 + 1 : equw v184 : next
        for v185, 185, 185 + 1 : equw v185 : next
        for v186, 186, 186 + 1 : equw v186 : next
        for v187, 187, 187 + 1 : equw v187 : next
        for v188, 188, 188 + 1 : equw v188 : next
        for v189, 189, 189 + 1 : equw v189 : next
        for v190, 190, 190 + 1 : equw v190 : next
        for v191, 191, 191 + 1 : equw v191 : next
        for v192, 192, 192 + 1 : equw v192 : next
        for v193, 193, 193 + 1 : equw v193 : next
        for v194, 194, 194 + 1 : equw v194 : next
        for v195, 195, 195 + 1 : equw v195 : next
        for v196, 196, 196 + 1 : equw v196 : next
        for v197, 197, 197 + 1 : equw v197 : next
        for v198, 198, 198 + 1 : equw v198 : next
        for v199, 199, 199 + 1 : equw v199 : next
        for v200, 200, 200 + 1 : equw v200 : next
        for v201, 201, 201 + 1 : equw v201 : next
        for v202, 202, 202 + 1 : equw v202 : next
        for v203, 203, 203 + 1 : equw v203 : next
        for v204, 204, 204 + 1 : equw v204 : next
        for v205, 205, 205 + 1 : equw v205 : next
        for v206, 206, 206 + 1 : equw v206 : next
        for v207, 207, 207 + 1 : equw v207 : next
        for v208, 208, 208 + 1 : equw v208 : next
        for v209, 209, 209 + 1 : equw v209 : next
        for v210, 210, 210 + 1 : equw v210 : next
        for v211, 211, 211 + 1 : equw v211 : next
        for v212, 212, 212 + 1 : equw v212 : next
        for v213, 213, 213 + 1 : equw v213 : next
        for v214, 214, 214 + 1 : equw v214 : next
        for v215, 215, 215 + 1 : equw v215 : next
        for v216, 216, 216 + 1 : equw v216 : next
        for v217, 217, 217 + 1 : equw v217 : next
        for v218, 218, 218 + 1 : equw v218 : next
        for v219, 219, 219 + 1 : equw v219 : next
        for v220, 220, 220 + 1 : equw v220 : next
        for v221, 221, 221 + 1 : equw v221 : next
        for v222, 222, 222 + 1 : equw v222 : next
        for v223, 223, 223 + 1 : equw v223 : next
        for v224, 224, 224 + 1 : equw v224 : next
        for v225, 225, 225 + 1 : equw v225 : next
        for v226, 226, 226 + 1 : equw v226 : next
        for v227, 227, 227 + 1 : equw v227 : next
        for v228, 228, 228 + 1 : equw v228 : next
        for v229, 229, 229 + 1 : equw v229 : next
        for v230, 230, 230 + 1 : equw v230 : next
        for v231, 231, 231 + 1 : equw v231 : next
        for v232, 232, 232 + 1 : equw v232 : next
        for v233, 233, 233 + 1 : equw v233 : next
        for v234, 234, 234 + 1 : equw v234 : next
        for v235, 235, 235 + 1 : equw v235 : next
        for v236, 236, 236 + 1 : equw v236 : next
        for v237, 237, 237 + 1 : equw v237 : next
        for v238, 238, 238 + 1 : equw v238 : next
        for v239, 239, 239 + 1 : equw v239 : next
        for v240, 240, 240 + 1 : equw v240 : next
        for v241, 241, 241 + 1 : equw v241 : next
        for v242, 242, 242 + 1 : equw v242 : next
        for v243, 243, 243 + 1 : equw v243 : next
        for v244, 244, 244 + 1 : equw v244 : next
        for v245, 245, 245 + 1 : equw v245 : next
        for v246, 246, 246 + 1 : equw v246 : next
        for v247, 247, 247 + 1 : equw v247 : next
        for v248, 248, 248 + 1 : equw v248 : next
        for v249, 249, 249 + 1 : equw v249 : next
        for v250, 250, 250 + 1 : equw v250 : next
        for v251, 251, 251 + 1 : equw v251 : next
        for v252, 252, 252 + 1 : equw v252 : next
        for v253, 253, 253 + 1 : equw v253 : next
        for v254, 254, 254 + 1 : equw v254 : print v254 : next
        for v255, 255, 255 + 1 : equw v255 : print v255 : next
        for v256, 256, 256 + 1 : equw v256 : print v256 : next
        for v257, 257, 257 + 1 : equw v257 : print v257 : next
        for v258, 258, 258 + 1 : equw v258 : print v258 : next
        for v259, 259, 259 + 1 : equw v259 : print v259 : next
.end
        print defined("v259")
        save "code.bin", start, end
