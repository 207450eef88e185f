// A GTK 3 window of another process for the accessibility tests: one text
// entry holding "hello", focused. Prints "up" once shown.
//   zelkor-test-gtk-window TITLE
// GTK's own headers are not part of the build: the few calls are declared
// here and the program links the library the system already has.
#include <cstdio>

extern "C" {
void gtk_init(int* argc, char*** argv);
void* gtk_window_new(int type);
void gtk_window_set_title(void* window, const char* title);
void* gtk_entry_new();
void gtk_entry_set_text(void* entry, const char* text);
void gtk_container_add(void* container, void* widget);
void gtk_widget_show_all(void* widget);
void gtk_widget_grab_focus(void* widget);
void gtk_main();
}

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    gtk_init(&argc, &argv);
    void* window = gtk_window_new(0); // a top-level window
    gtk_window_set_title(window, argv[1]);
    void* entry = gtk_entry_new();
    gtk_entry_set_text(entry, "hello");
    gtk_container_add(window, entry);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(entry);
    std::printf("up\n");
    std::fflush(stdout);
    gtk_main();
}
