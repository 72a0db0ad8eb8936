/*
 * Runs a modal folder dialog at a centred position computed from the screen size, and applies that
 * placement twice, before and after mapping.
 */
#include "kit/gtk_folder_chooser.h"

namespace zk::kit {

namespace {

struct Placement {
  int x, y, width, height;
};

// The chooser sets its own size when it is mapped (from its saved
// settings); ours is applied after that.
gboolean onMapped(GtkWidget* dialog, GdkEvent*, gpointer data) {
  const auto* place = static_cast<const Placement*>(data);
  gtk_window_resize(GTK_WINDOW(dialog), place->width, place->height);
  gtk_window_move(GTK_WINDOW(dialog), place->x, place->y);
  // FALSE lets other handlers of the event run.
  return FALSE;
}

} // namespace

std::optional<std::string> chooseFolderWithGtk(GtkWidget* owner, std::string_view initial, Size screen) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new("", owner ? GTK_WINDOW(owner) : nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  // Leaves at least 40 pixels in each direction: a 1024x768 screen gives 640x440 at (192, 164), a
  // 640x480 one 600x440 at (20, 20).
  const int width = std::min(640, screen.width - 40);
  const int height = std::min(440, screen.height - 40);
  const Placement place{(screen.width - width) / 2, (screen.height - height) / 2, width, height};
  gtk_window_set_default_size(GTK_WINDOW(dialog), width, height);
  gtk_window_move(GTK_WINDOW(dialog), place.x, place.y);
  // The handler gets the address of a local; that holds because the dialog is destroyed before
  // this function returns.
  g_signal_connect(dialog, "map-event", G_CALLBACK(onMapped), const_cast<Placement*>(&place));
  if (!initial.empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), std::string(initial).c_str());
  }
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The name is null when the choice has no local path; the result then stays nullopt. Otherwise
    // the string is ours to free.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

} // namespace zk::kit
