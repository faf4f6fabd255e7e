/* render_probe: starts a window program, reports how long it took from exec
 * until its window first showed a rendered page, then how much memory the
 * program and every process it started hold (proportional set size).
 *
 *   render_probe [--settle MS] [--cpu-ms MS] [--timeout MS] [--trace] [--snapshot FILE.ppm] -- PROGRAM [ARGS...]
 *
 * Prints "first_render_ms N", "pss_kib N", "processes NAME..." and, per
 * process, "memory NAME KIND KIB" lines (where its PSS lies, see
 * memory_kind) on standard output, then ends the program's whole process
 * group. With --cpu-ms, the program is first left alone for that long after
 * the settle time, and "cpu_percent P" gives the CPU time all its processes
 * used meanwhile, in percent of one core.
 *
 * Nothing in the program under test helps: the probe only watches the X
 * server. It waits for the program's top-level window (by _NET_WM_PID) to be
 * mapped, follows the screen's damage reports, and reads the window's pixels
 * after each one. A window counts as rendered when the page's content shows:
 * at least RENDERED_EDGES sharp steps in brightness between neighbouring
 * pixels. An unpainted window, an empty web view and a page's background
 * (even a gradient) have next to none; text has hundreds. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { RENDERED_EDGES = 200, SHARP_STEP = 64, MIN_WINDOW_SIDE = 200, MAX_PROCESSES = 256 };
/* Damage that arrives while the probe reads the window is folded into the
 * read in progress and can hide the next frame; the window is therefore also
 * read this often whatever the reports say. */
static const double FALLBACK_GRAB_MS = 100.0;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* A window that disappears between the event and the read answers with an X
 * error; the probe just tries again later. */
static int x_error_count;
static int ignore_x_error(Display *display, XErrorEvent *event) {
    (void)display;
    (void)event;
    ++x_error_count;
    return 0;
}

static long window_pid(Display *display, Window window) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != NULL && count == 1 && format == 32)
        pid = (long)*(unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

static int luminance(XImage *image, int x, int y) {
    unsigned long pixel = XGetPixel(image, x, y);
    int red = (int)((pixel & image->red_mask) >> 16), green = (int)((pixel & image->green_mask) >> 8);
    int blue = (int)(pixel & image->blue_mask);
    return (2 * red + 5 * green + blue) / 8;
}

/* Sharp steps in brightness between neighbouring pixels, counted up to
 * `limit`. Flat colour and smooth gradients have none; text and the edges of
 * controls have many. */
static int sharp_edges(XImage *image, int limit) {
    int found = 0;
    for (int y = 0; y < image->height; ++y) {
        int left = luminance(image, 0, y);
        for (int x = 1; x < image->width; ++x) {
            int here = luminance(image, x, y);
            if (abs(here - left) >= SHARP_STEP && ++found >= limit) return found;
            left = here;
        }
    }
    return found;
}

/* The frame that counted as rendered, as a binary PPM, so that the choice
 * of frame can be checked by eye. */
static void write_snapshot(XImage *image, const char *path) {
    FILE *file = fopen(path, "wb");
    if (file == NULL) return;
    fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, sizeof rgb, file);
        }
    }
    fclose(file);
}

static int grab_edges(Display *display, Window window, const char *snapshot) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return -1;
    XImage *image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                              AllPlanes, ZPixmap);
    if (image == NULL) return -1;
    int edges = sharp_edges(image, RENDERED_EDGES);
    if (edges >= RENDERED_EDGES && snapshot != NULL) write_snapshot(image, snapshot);
    XDestroyImage(image);
    return edges;
}

/* The process and all its descendants, found through /proc parent links. */
static int process_tree(pid_t root, pid_t *tree, int capacity) {
    pid_t pids[4096], parents[4096];
    int known = 0;
    DIR *proc = opendir("/proc");
    if (proc == NULL) return 0;
    struct dirent *entry;
    while ((entry = readdir(proc)) != NULL && known < 4096) {
        char *end;
        long pid = strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0) continue;
        char path[64], line[512];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE *stat = fopen(path, "r");
        if (stat == NULL) continue;
        if (fgets(line, sizeof line, stat) != NULL) {
            /* The command name may hold spaces and parentheses: the fields
             * after it start at the last ')'. */
            char *close = strrchr(line, ')');
            int parent;
            if (close != NULL && sscanf(close + 1, " %*c %d", &parent) == 1) {
                pids[known] = (pid_t)pid;
                parents[known] = (pid_t)parent;
                ++known;
            }
        }
        fclose(stat);
    }
    closedir(proc);
    int count = 0;
    tree[count++] = root;
    for (int next = 0; next < count; ++next)
        for (int i = 0; i < known && count < capacity; ++i)
            if (parents[i] == tree[next]) tree[count++] = pids[i];
    return count;
}

static long pss_kib(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE *file = fopen(path, "r");
    if (file == NULL) return 0;
    long value = 0;
    while (fgets(line, sizeof line, file) != NULL)
        if (sscanf(line, "Pss: %ld kB", &value) == 1) break;
    fclose(file);
    return value;
}

/* The kind of memory a mapping of /proc/PID/smaps holds, by its path. */
enum { KIND_ANONYMOUS, KIND_WEB_ENGINE, KIND_GL, KIND_FONTS, KIND_SHARED, KIND_OTHER, KIND_COUNT };
static const char *const KIND_NAMES[KIND_COUNT] = {"anonymous", "web-engine", "gl-stack", "fonts", "shared-memory",
                                                   "other-libraries"};

static int memory_kind(const char *path) {
    if (*path == '\0' || strncmp(path, "[heap]", 6) == 0 || strncmp(path, "[stack", 6) == 0 ||
        strncmp(path, "[anon", 5) == 0)
        return KIND_ANONYMOUS;
    if (strstr(path, "memfd:") || strstr(path, "/dev/shm") || strstr(path, "SYSV") || strstr(path, "/dev/dri"))
        return KIND_SHARED;
    if (strstr(path, "/fonts/") || strstr(path, ".ttf") || strstr(path, ".ttc") || strstr(path, ".otf")) return KIND_FONTS;
    if (strstr(path, "libLLVM") || strstr(path, "libgallium") || strstr(path, "/dri/") || strstr(path, "mesa") ||
        strstr(path, "libGL") || strstr(path, "libEGL") || strstr(path, "libgbm") || strstr(path, "libglapi") ||
        strstr(path, "libepoxy") || strstr(path, "libdrm"))
        return KIND_GL;
    if (strcasestr(path, "webkit") || strcasestr(path, "javascriptcore")) return KIND_WEB_ENGINE;
    return KIND_OTHER;
}

/* PSS per kind of memory, KiB. */
static void memory_breakdown(pid_t pid, long kib[KIND_COUNT]) {
    char path[64], line[4096];
    for (int i = 0; i < KIND_COUNT; ++i) kib[i] = 0;
    snprintf(path, sizeof path, "/proc/%d/smaps", (int)pid);
    FILE *file = fopen(path, "r");
    if (file == NULL) return;
    int kind = KIND_ANONYMOUS;
    long value;
    while (fgets(line, sizeof line, file) != NULL) {
        unsigned long start, end;
        int offset = 0;
        if (sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &offset) == 2 && offset > 0) {
            line[strcspn(line, "\n")] = '\0';
            kind = memory_kind(line + offset);
        } else if (sscanf(line, "Pss: %ld kB", &value) == 1) {
            kib[kind] += value;
        }
    }
    fclose(file);
}

/* CPU time (user and system, all threads) of the process and every process
 * it started, in clock ticks. */
static long tree_cpu_ticks(pid_t root) {
    pid_t tree[MAX_PROCESSES];
    int count = process_tree(root, tree, MAX_PROCESSES);
    long total = 0;
    for (int i = 0; i < count; ++i) {
        char path[64], line[1024];
        snprintf(path, sizeof path, "/proc/%d/stat", (int)tree[i]);
        FILE *stat = fopen(path, "r");
        if (stat == NULL) continue;
        if (fgets(line, sizeof line, stat) != NULL) {
            char *close = strrchr(line, ')');
            long user, system;
            if (close != NULL &&
                sscanf(close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system) == 2)
                total += user + system;
        }
        fclose(stat);
    }
    return total;
}

static void process_name(pid_t pid, char *name, size_t size) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/comm", (int)pid);
    FILE *file = fopen(path, "r");
    name[0] = '\0';
    if (file == NULL) return;
    if (fgets(name, (int)size, file) != NULL) name[strcspn(name, "\n")] = '\0';
    fclose(file);
}

static void end_program(pid_t pid) {
    pid_t tree[MAX_PROCESSES];
    int count = process_tree(pid, tree, MAX_PROCESSES);
    kill(-pid, SIGTERM);
    for (int i = 0; i < count; ++i) kill(tree[i], SIGTERM);
    for (int waited = 0; waited < 50; ++waited) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        usleep(100 * 1000);
    }
    kill(-pid, SIGKILL);
    for (int i = 0; i < count; ++i) kill(tree[i], SIGKILL);
    waitpid(pid, NULL, 0);
}

static void usage(void) {
    fprintf(stderr, "usage: render_probe [--settle MS] [--cpu-ms MS] [--timeout MS] [--trace] [--snapshot FILE.ppm]"
                    " -- PROGRAM [ARGS...]\n");
    exit(2);
}

int main(int argc, char **argv) {
    long settle_ms = 2000, timeout_ms = 60000, cpu_ms = 0;
    int trace = 0, first = 1;
    const char *snapshot = NULL;
    for (; first < argc; ++first) {
        if (strcmp(argv[first], "--") == 0) { ++first; break; }
        if (strcmp(argv[first], "--trace") == 0) trace = 1;
        else if (strcmp(argv[first], "--settle") == 0 && first + 1 < argc) settle_ms = atol(argv[++first]);
        else if (strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) timeout_ms = atol(argv[++first]);
        else if (strcmp(argv[first], "--cpu-ms") == 0 && first + 1 < argc) cpu_ms = atol(argv[++first]);
        else if (strcmp(argv[first], "--snapshot") == 0 && first + 1 < argc) snapshot = argv[++first];
        else usage();
    }
    if (first >= argc) usage();

    Display *display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "render_probe: no X display\n");
        return 1;
    }
    int damage_event, damage_error;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "render_probe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    /* Damage on the root covers every window, whichever way it is drawn. */
    Damage root_damage = XDamageCreate(display, root, XDamageReportNonEmpty);
    XSync(display, False);

    const double start = now_ms();
    pid_t pid = fork();
    if (pid < 0) {
        perror("render_probe: fork");
        return 1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        fprintf(stderr, "render_probe: cannot run %s: %s\n", argv[first], strerror(errno));
        _exit(127);
    }
    setpgid(pid, pid);

    Window target = None;
    int damaged = 0;
    double last_grab = 0, rendered_at = -1;
    struct pollfd x_connection = {.fd = ConnectionNumber(display), .events = POLLIN};
    while (rendered_at < 0) {
        if (now_ms() - start > (double)timeout_ms) {
            fprintf(stderr, "render_probe: no rendered window within %ld ms\n", timeout_ms);
            end_program(pid);
            return 1;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "render_probe: %s ended before rendering (status %d)\n", argv[first], status);
            return 1;
        }
        if (XPending(display) == 0) poll(&x_connection, 1, 10);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && target == None) {
                Window mapped = event.xmap.window;
                XWindowAttributes attributes;
                if (window_pid(display, mapped) == pid && XGetWindowAttributes(display, mapped, &attributes) &&
                    attributes.width >= MIN_WINDOW_SIDE && attributes.height >= MIN_WINDOW_SIDE) {
                    target = mapped;
                    damaged = 1;
                    if (trace) fprintf(stderr, "%8.1f ms  window 0x%lx mapped\n", now_ms() - start, target);
                }
            } else if (event.type == damage_event + XDamageNotify) {
                damaged = 1;
                XDamageSubtract(display, root_damage, None, None);
                if (trace) fprintf(stderr, "%8.1f ms  damage\n", now_ms() - start);
            }
        }
        const double now = now_ms();
        if (target != None && (damaged || now - last_grab >= FALLBACK_GRAB_MS)) {
            damaged = 0;
            last_grab = now;
            int edges = grab_edges(display, target, snapshot);
            if (trace) fprintf(stderr, "%8.1f ms  %d sharp edges\n", now - start, edges);
            if (edges >= RENDERED_EDGES) rendered_at = now;
        }
    }
    XDamageDestroy(display, root_damage);
    XCloseDisplay(display);

    usleep((useconds_t)settle_ms * 1000);
    if (cpu_ms > 0) {
        const long before = tree_cpu_ticks(pid);
        const double from = now_ms();
        usleep((useconds_t)cpu_ms * 1000);
        const long used = tree_cpu_ticks(pid) - before;
        printf("cpu_percent %.2f\n", 100.0 * (double)used / (double)sysconf(_SC_CLK_TCK) / ((now_ms() - from) / 1000.0));
    }
    pid_t tree[MAX_PROCESSES];
    int count = process_tree(pid, tree, MAX_PROCESSES);
    long total = 0;
    printf("first_render_ms %.1f\n", rendered_at - start);
    printf("processes");
    for (int i = 0; i < count; ++i) {
        char name[64];
        long pss = pss_kib(tree[i]);
        total += pss;
        process_name(tree[i], name, sizeof name);
        printf(" %s:%ld", name, pss);
    }
    printf("\npss_kib %ld\n", total);
    for (int i = 0; i < count; ++i) {
        char name[64];
        long kib[KIND_COUNT];
        process_name(tree[i], name, sizeof name);
        memory_breakdown(tree[i], kib);
        for (int kind = 0; kind < KIND_COUNT; ++kind) printf("memory %s %s %ld\n", name, KIND_NAMES[kind], kib[kind]);
    }
    fflush(stdout);
    end_program(pid);
    return 0;
}
