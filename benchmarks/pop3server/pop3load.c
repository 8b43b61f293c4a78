/* pop3load: a POP3 load client for the benchmarks. N clients at once, each on its own
 * connection and thread: USER, PASS, STAT, optionally LIST, then RETR of every message (each
 * read to its end line), then QUIT.
 *
 *   pop3load HOST PORT USER PASSWORD CLIENTS [options]
 *     --expect N     fail when STAT does not count N messages
 *     --check-sizes  compare every message's size in LIST with the octets RETR sent (the
 *                    message without its stuffing and without the end line, RFC 1939); each
 *                    difference is printed and counted, and is not a failure
 *     --rate KBPS    read every reply at most this fast (a slow mail program)
 *     --rcvbuf N     the socket's receive buffer, in bytes
 *     --delete       collect as a mail program that keeps nothing on the server: UIDL and LIST
 *                    first, DELE after each RETR, QUIT at the end (one client)
 *
 * Prints one line "messages M octets B seconds S rate R" (R: messages per second, over the
 * time from the first connect to the last QUIT) and, with --check-sizes, "size mismatches K".
 * Exits 1 when a client failed (connect, a refused command, a connection that ended early). */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Bytes read from the socket at once. */
#define BUFFER_SIZE (256 * 1024)
/* The longest status line taken. */
#define MAX_LINE 1024

struct options {
    const char *host;
    int port;
    const char *user;
    const char *password;
    int clients;
    long expect;
    int check_sizes;
    long rate_kbps;
    int rcvbuf;
    int delete;
};

struct client {
    const struct options *opt;
    int index;
    int fd;
    char *buf;
    size_t start, end;
    double rate_started;
    long long rate_bytes;
    /* results */
    long messages;
    long long octets;
    long mismatches;
    int failed;
};

static double now_seconds(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int fail(struct client *c, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "client %d: ", c->index);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    c->failed = 1;
    return -1;
}

/* Keeps the reading below --rate. */
static void pace(struct client *c, size_t got)
{
    if (c->opt->rate_kbps <= 0)
        return;
    c->rate_bytes += (long long)got;
    double due = c->rate_started + (double)c->rate_bytes / ((double)c->opt->rate_kbps * 1024.0);
    double wait = due - now_seconds();
    if (wait > 0) {
        struct timespec ts = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
        nanosleep(&ts, NULL);
    }
}

/* Reads more bytes after those still held; 0 when the server closed, -1 on error. */
static int fill(struct client *c)
{
    if (c->start > 0) {
        memmove(c->buf, c->buf + c->start, c->end - c->start);
        c->end -= c->start;
        c->start = 0;
    }
    size_t room = BUFFER_SIZE - c->end;
    if (c->opt->rate_kbps > 0 && room > 16384)
        room = 16384;
    for (;;) {
        ssize_t n = recv(c->fd, c->buf + c->end, room, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? 0 : -1;
        c->end += (size_t)n;
        pace(c, (size_t)n);
        return 1;
    }
}

static int send_line(struct client *c, const char *format, ...)
{
    char line[MAX_LINE];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    memcpy(line + n, "\r\n", 2);
    size_t length = (size_t)n + 2, sent = 0;
    while (sent < length) {
        ssize_t w = send(c->fd, line + sent, length - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return fail(c, "send failed: %s", strerror(errno));
        sent += (size_t)w;
    }
    return 0;
}

/* One line without its CR LF into line; -1 when the connection ended first. */
static int read_line(struct client *c, char *line)
{
    for (;;) {
        char *lf = memchr(c->buf + c->start, '\n', c->end - c->start);
        if (lf) {
            size_t length = (size_t)(lf - (c->buf + c->start));
            size_t kept = length > 0 && lf[-1] == '\r' ? length - 1 : length;
            if (kept >= MAX_LINE)
                kept = MAX_LINE - 1;
            memcpy(line, c->buf + c->start, kept);
            line[kept] = '\0';
            c->start += length + 1;
            return 0;
        }
        if (c->end - c->start >= MAX_LINE)
            return fail(c, "status line too long");
        if (fill(c) <= 0)
            return fail(c, "connection ended while waiting for a reply");
    }
}

/* A reply that must begin with "+OK". */
static int expect_ok(struct client *c, char *line, const char *what)
{
    if (read_line(c, line) < 0)
        return -1;
    if (strncmp(line, "+OK", 3) != 0)
        return fail(c, "%s refused: %s", what, line);
    return 0;
}

/* The lines of a multi-line reply up to the end line. *octets: the bytes of the message without
 * the stuffing dots and without the end line, as RFC 1939 sizes count them. Each line of the
 * reply is handed to each_line when given (without its line break). */
static int read_multiline(struct client *c, long long *octets, void (*each_line)(void *, const char *, size_t),
                          void *context)
{
    int line_start = 1;
    long long n = 0;
    for (;;) {
        if (c->start == c->end && fill(c) <= 0)
            return fail(c, "connection ended inside a multi-line reply");
        const char *p = c->buf + c->start;
        size_t avail = c->end - c->start;
        if (line_start && p[0] == '.') {
            if (avail < 3) {
                /* The end line or a stuffed line: decided by the next two bytes. */
                if (fill(c) <= 0)
                    return fail(c, "connection ended inside a multi-line reply");
                continue;
            }
            if (p[1] == '\r' && p[2] == '\n') {
                c->start += 3;
                *octets = n;
                return 0;
            }
            if (p[1] == '.') {
                c->start += 1; /* the stuffing */
                p++;
                avail--;
            }
        }
        line_start = 0;
        const char *lf = memchr(p, '\n', avail);
        if (lf) {
            size_t length = (size_t)(lf - p) + 1;
            if (each_line)
                each_line(context, p, length >= 2 && lf[-1] == '\r' ? length - 2 : length - 1);
            n += (long long)length;
            c->start += length;
            line_start = 1;
        } else if (!each_line || avail >= MAX_LINE) {
            n += (long long)avail;
            c->start = c->end;
            line_start = 0;
        } else if (fill(c) <= 0) {
            return fail(c, "connection ended inside a multi-line reply");
        }
    }
}

struct sizes {
    long long *values;
    long count;
};

static void take_list_line(void *context, const char *line, size_t length)
{
    struct sizes *sizes = context;
    char text[64];
    if (length >= sizeof text)
        return;
    memcpy(text, line, length);
    text[length] = '\0';
    long number = 0;
    long long size = 0;
    if (sscanf(text, "%ld %lld", &number, &size) == 2 && number >= 1 && number <= sizes->count)
        sizes->values[number - 1] = size;
}

static int connect_to(struct client *c)
{
    const struct options *opt = c->opt;
    c->fd = socket(AF_INET, SOCK_STREAM, 0);
    if (c->fd < 0)
        return fail(c, "socket: %s", strerror(errno));
    int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (opt->rcvbuf > 0)
        setsockopt(c->fd, SOL_SOCKET, SO_RCVBUF, &opt->rcvbuf, sizeof opt->rcvbuf);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)opt->port);
    if (inet_pton(AF_INET, opt->host, &address.sin_addr) != 1)
        return fail(c, "not an IPv4 address: %s", opt->host);
    if (connect(c->fd, (struct sockaddr *)&address, sizeof address) != 0)
        return fail(c, "connect: %s", strerror(errno));
    return 0;
}

static int conversation(struct client *c)
{
    const struct options *opt = c->opt;
    char line[MAX_LINE];
    if (connect_to(c) < 0 || expect_ok(c, line, "greeting") < 0)
        return -1;
    if (send_line(c, "USER %s", opt->user) < 0 || expect_ok(c, line, "USER") < 0)
        return -1;
    if (send_line(c, "PASS %s", opt->password) < 0 || expect_ok(c, line, "PASS") < 0)
        return -1;
    if (send_line(c, "STAT") < 0 || expect_ok(c, line, "STAT") < 0)
        return -1;
    long count = strtol(line + 3, NULL, 10);
    if (opt->expect >= 0 && count != opt->expect)
        return fail(c, "STAT counts %ld messages, not %ld", count, opt->expect);

    if (opt->delete) {
        long long ignored = 0;
        if (send_line(c, "UIDL") < 0 || expect_ok(c, line, "UIDL") < 0 || read_multiline(c, &ignored, NULL, NULL) < 0)
            return -1;
        if (!opt->check_sizes &&
            (send_line(c, "LIST") < 0 || expect_ok(c, line, "LIST") < 0 || read_multiline(c, &ignored, NULL, NULL) < 0))
            return -1;
    }
    struct sizes sizes = {NULL, count};
    if (opt->check_sizes) {
        sizes.values = calloc((size_t)(count > 0 ? count : 1), sizeof *sizes.values);
        long long ignored = 0;
        if (!sizes.values || send_line(c, "LIST") < 0 || expect_ok(c, line, "LIST") < 0 ||
            read_multiline(c, &ignored, take_list_line, &sizes) < 0) {
            free(sizes.values);
            return -1;
        }
    }
    int rc = 0;
    for (long n = 1; n <= count && rc == 0; n++) {
        long long octets = 0;
        if (send_line(c, "RETR %ld", n) < 0 || expect_ok(c, line, "RETR") < 0 ||
            read_multiline(c, &octets, NULL, NULL) < 0) {
            rc = -1;
            break;
        }
        if (opt->delete && (send_line(c, "DELE %ld", n) < 0 || expect_ok(c, line, "DELE") < 0)) {
            rc = -1;
            break;
        }
        c->messages++;
        c->octets += octets;
        if (opt->check_sizes && sizes.values[n - 1] != octets) {
            if (c->mismatches < 5)
                fprintf(stderr, "client %d: message %ld: LIST says %lld octets, RETR sent %lld\n", c->index, n,
                        sizes.values[n - 1], octets);
            c->mismatches++;
        }
    }
    free(sizes.values);
    if (rc == 0 && (send_line(c, "QUIT") < 0 || expect_ok(c, line, "QUIT") < 0))
        rc = -1;
    return rc;
}

static void *run_client(void *arg)
{
    struct client *c = arg;
    c->buf = malloc(BUFFER_SIZE);
    if (!c->buf) {
        fail(c, "out of memory");
        return NULL;
    }
    c->rate_started = now_seconds();
    conversation(c);
    if (c->fd >= 0)
        close(c->fd);
    free(c->buf);
    return NULL;
}

static void usage(void)
{
    fprintf(stderr, "usage: pop3load HOST PORT USER PASSWORD CLIENTS [--expect N] [--check-sizes] "
                    "[--rate KBPS] [--rcvbuf BYTES] [--delete]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc < 6)
        usage();
    struct options opt = {argv[1], atoi(argv[2]), argv[3], argv[4], atoi(argv[5]), -1, 0, 0, 0, 0};
    for (int i = 6; i < argc; i++) {
        if (strcmp(argv[i], "--check-sizes") == 0)
            opt.check_sizes = 1;
        else if (strcmp(argv[i], "--expect") == 0 && i + 1 < argc)
            opt.expect = atol(argv[++i]);
        else if (strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            opt.rate_kbps = atol(argv[++i]);
        else if (strcmp(argv[i], "--rcvbuf") == 0 && i + 1 < argc)
            opt.rcvbuf = atoi(argv[++i]);
        else if (strcmp(argv[i], "--delete") == 0)
            opt.delete = 1;
        else
            usage();
    }
    if (opt.clients < 1 || opt.port < 1 || (opt.delete && opt.clients != 1))
        usage();

    struct client *clients = calloc((size_t)opt.clients, sizeof *clients);
    pthread_t *threads = calloc((size_t)opt.clients, sizeof *threads);
    if (!clients || !threads)
        return 1;
    double started = now_seconds();
    for (int i = 0; i < opt.clients; i++) {
        clients[i].opt = &opt;
        clients[i].index = i;
        clients[i].fd = -1;
        if (pthread_create(&threads[i], NULL, run_client, &clients[i]) != 0) {
            fprintf(stderr, "cannot start client %d\n", i);
            return 1;
        }
    }
    long messages = 0, mismatches = 0;
    long long octets = 0;
    int failed = 0;
    for (int i = 0; i < opt.clients; i++) {
        pthread_join(threads[i], NULL);
        messages += clients[i].messages;
        octets += clients[i].octets;
        mismatches += clients[i].mismatches;
        failed |= clients[i].failed;
    }
    double seconds = now_seconds() - started;
    printf("messages %ld octets %lld seconds %.3f rate %.0f\n", messages, octets, seconds,
           seconds > 0 ? (double)messages / seconds : 0.0);
    if (opt.check_sizes)
        printf("size mismatches %ld\n", mismatches);
    free(clients);
    free(threads);
    return failed ? 1 : 0;
}
