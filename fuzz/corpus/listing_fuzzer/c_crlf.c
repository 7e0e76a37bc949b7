#include <stdio.h>
/* Sums a list.
   Two copies below. */
int sum(const int* a, int n) {
    int s = 0;              // running total
    for (int i = 0; i < n; ++i)
        s += a[i];
    return s;
}

int total(const int* b, int m) { /* the same again */
    int s = 0;
    for (int i = 0; i < m; ++i)
        s += b[i];          /* add */
    return s;
}
#define X 1 /* open
still open */ int after = 1; /* a */ b /* c
*/
printf("// not a comment");
