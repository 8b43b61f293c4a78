/* The peer of parser_bench: GMime 3 over the benchmark corpus, every message parsed with
 * g_mime_parser and every leaf part decoded into memory.
 *
 *   gmime_parse_bench files CORPUS COUNT    parses CORPUS/NNNNN.eml, each read from its file
 *   gmime_parse_bench memory CORPUS COUNT   reads them all first, then parses them from memory
 *
 * Prints one line: "messages=N seconds=S leaves=L bytes=B". */

#include <gmime/gmime.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct totals {
    unsigned long leaves;
    unsigned long long bytes;
};

static void decode_leaf(GMimeObject *parent, GMimeObject *part, gpointer data)
{
    struct totals *totals = data;
    (void)parent;
    if (!GMIME_IS_PART(part))
        return;
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(part));
    if (!content)
        return;
    GMimeStream *decoded = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, decoded);
    totals->leaves++;
    totals->bytes += g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded))->len;
    g_object_unref(decoded);
}

static void parse_one(GMimeStream *stream, struct totals *totals)
{
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, NULL);
    g_object_unref(parser);
    if (!message) {
        fprintf(stderr, "a message could not be parsed\n");
        exit(1);
    }
    g_mime_message_foreach(message, decode_leaf, totals);
    g_object_unref(message);
}

static char *file_name(const char *dir, int n)
{
    return g_strdup_printf("%s/%05d.eml", dir, n);
}

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 4 || (strcmp(argv[1], "files") != 0 && strcmp(argv[1], "memory") != 0)) {
        fprintf(stderr, "usage: gmime_parse_bench files|memory CORPUS COUNT\n");
        return 2;
    }
    int memory = strcmp(argv[1], "memory") == 0;
    const char *dir = argv[2];
    int count = atoi(argv[3]);
    g_mime_init();

    gchar **texts = NULL;
    gsize *lengths = NULL;
    if (memory) {
        texts = g_new0(gchar *, count);
        lengths = g_new0(gsize, count);
        for (int n = 1; n <= count; ++n) {
            char *path = file_name(dir, n);
            if (!g_file_get_contents(path, &texts[n - 1], &lengths[n - 1], NULL)) {
                fprintf(stderr, "cannot read %s\n", path);
                return 1;
            }
            g_free(path);
        }
    }

    struct totals totals = {0, 0};
    double start = now();
    for (int n = 1; n <= count; ++n) {
        GMimeStream *stream;
        if (memory) {
            stream = g_mime_stream_mem_new_with_buffer(texts[n - 1], lengths[n - 1]);
        } else {
            char *path = file_name(dir, n);
            int fd = open(path, O_RDONLY);
            if (fd < 0) {
                fprintf(stderr, "cannot read %s\n", path);
                return 1;
            }
            g_free(path);
            stream = g_mime_stream_fs_new(fd);
        }
        parse_one(stream, &totals);
        g_object_unref(stream);
    }
    double seconds = now() - start;
    printf("messages=%d seconds=%.3f leaves=%lu bytes=%llu\n", count, seconds, totals.leaves, totals.bytes);

    if (memory) {
        for (int n = 0; n < count; ++n)
            g_free(texts[n]);
        g_free(texts);
        g_free(lengths);
    }
    g_mime_shutdown();
    return 0;
}
