/* The least a WebKitGTK program does to show a page: one GTK 3 window of the
 * wallet's size holding one web view that loads a small inline document.
 * The wallet's start-up time and memory are measured against this program
 * in the same run, so the figures say what the wallet adds on top of the
 * toolkit and the web engine. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

/* Text and colours, so that the first paint is as recognisable on screen as
 * the wallet's first paint. */
static const char PAGE[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body style=\"margin:0;background:#0b0f1a;color:#e6edf3;font:16px sans-serif\">"
    "<h1 style=\"padding:24px\">Bare web view</h1><p style=\"padding:0 24px\">A trivial page.</p>"
    "</body></html>";

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare web view");
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 740);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget *view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), PAGE, "about:blank");

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
