/* Example input for Twinscope: two functions share a block of code. */
#include <stdio.h>

static int sum_positive(const int *values, int count)
{
    int total = 0;          /* running sum */
    int i;
    for (i = 0; i < count; i++) {
        if (values[i] > 0) {
            total += values[i];
        }
    }
    return total;
}

static int sum_positive_logged(const int *values, int count)
{
    int total = 0;
    int i;
    // the same loop as above, with a message at the end
    for (i = 0; i < count; i++) {
        if (values[i] > 0) {
            total += values[i];
        }
    }
    printf("sum %d\n", total);
    return total;
}

int main(void)
{
    int values[] = {1, -2, 3};
    printf("%d\n", sum_positive(values, 3));
    printf("%d\n", sum_positive_logged(values, 3));
    return 0;
}
