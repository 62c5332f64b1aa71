/* Runs one GEGL operation over the deterministic test image held in a preloaded buffer and prints
 * the time of the operation alone. Built and run by compare_peers.sh.
 *
 * Usage: gegl_peer <operation> <threads> [property=value ...] */
#include <gegl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "TestImage.h"

/* Builds the test image as packed three-byte RGB rows and copies it into a new buffer. The format
   has to describe three bytes per pixel to match that packing. The caller owns the returned
   reference. */
static GeglBuffer* MakeInput(const Babl* format)
{
    /* The cast comes before the multiplication, so the byte counts are worked out in size_t and
       not in int. */
    const size_t rowBytes = (size_t)kTestImageWidth * 3;
    guchar* pixels = g_malloc((size_t)kTestImageHeight * rowBytes);
    for (int y = 0; y < kTestImageHeight; ++y)
        TestImageRow(pixels + (size_t)y * rowBytes, y, 3);
    GeglBuffer* buffer = gegl_buffer_new(GEGL_RECTANGLE(0, 0, kTestImageWidth, kTestImageHeight), format);
    /* The NULL rectangle covers the whole buffer. The pixels are copied here, which is why the
       array can be freed straight after. */
    gegl_buffer_set(buffer, NULL, 0, format, pixels, GEGL_AUTO_ROWSTRIDE);
    g_free(pixels);
    return buffer;
}

/* Sets "name=value" on the node, converting the value to the property's type. */
static gboolean SetProperty(GeglNode* node, const char* operation, const char* assignment)
{
    /* The split is at the first '=', so "a=b=c" sets a to "b=c". Without one nothing has been
       allocated yet and a plain return is enough. */
    const char* equals = strchr(assignment, '=');
    if (!equals)
        return FALSE;
    gchar* name = g_strndup(assignment, (gsize)(equals - assignment));
    /* The lookup gives NULL for a name the operation does not have, which makes the call fail
       without touching the node. */
    GParamSpec* spec = gegl_operation_find_property(operation, name);
    gboolean ok = spec != NULL;
    if (ok) {
        GValue text = G_VALUE_INIT, value = G_VALUE_INIT;
        g_value_init(&text, G_TYPE_STRING);
        g_value_set_string(&text, equals + 1);
        g_value_init(&value, spec->value_type);
        /* Numbers are converted by hand because GLib registers no transform from string to number.
           g_ascii_strtod reads "1.5" the same way in every locale. A boolean is TRUE just for the
           exact word "true". */
        if (spec->value_type == G_TYPE_DOUBLE)
            g_value_set_double(&value, g_ascii_strtod(equals + 1, NULL));
        else if (spec->value_type == G_TYPE_INT)
            g_value_set_int(&value, atoi(equals + 1));
        else if (spec->value_type == G_TYPE_BOOLEAN)
            g_value_set_boolean(&value, strcmp(equals + 1, "true") == 0);
        else if (G_TYPE_IS_ENUM(spec->value_type)) {
            /* By the value's nick, as GEGL's documentation lists them (blur-type=lens). */
            GEnumClass* values = g_type_class_ref(spec->value_type);
            /* The value found belongs to the enum class, so it has to be read before the class
               reference is dropped. */
            const GEnumValue* chosen = g_enum_get_value_by_nick(values, equals + 1);
            ok = chosen != NULL;
            if (ok)
                g_value_set_enum(&value, chosen->value);
            g_type_class_unref(values);
        }
        else
            ok = g_value_transform(&text, &value);
        if (ok)
            gegl_node_set_property(node, name, &value);
        g_value_unset(&text);
        g_value_unset(&value);
    }
    g_free(name);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s <operation> <threads> [property=value ...]\n", argv[0]);
        return 2;
    }
    /* Text that is no number gives 0 here, and the configuration below then uses one thread. */
    const int threads = atoi(argv[2]);
    gegl_init(&argc, &argv);
    /* Without a GPL licence the GPL operations pass their input through unchanged. */
    g_object_set(gegl_config(), "application-license", "GPL3", "threads", threads > 0 ? threads : 1, NULL);
    const Babl* format = babl_format("R'G'B' u8");
    GeglBuffer* input = MakeInput(format);
    GeglBuffer* output = NULL;
    /* The graph owns the nodes made as its children, so releasing it at the end releases them too. */
    GeglNode* graph = gegl_node_new();
    GeglNode* source = gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, NULL);
    GeglNode* operation = gegl_node_new_child(graph, "operation", argv[1], NULL);
    /* The sink stores a new buffer in output while it is processed. Until then output stays NULL,
       hence the test before it is released. */
    GeglNode* sink = gegl_node_new_child(graph, "operation", "gegl:buffer-sink", "buffer", &output,
                                         "format", format, NULL);
    for (int i = 3; i < argc; ++i)
        if (!SetProperty(operation, argv[1], argv[i])) {
            /* A property that cannot be set ends the run before the timing, so no time is printed
               for settings other than those asked for. */
            fprintf(stderr, "cannot set %s on %s\n", argv[i], argv[1]);
            return 2;
        }
    gegl_node_link_many(source, operation, sink, NULL);
    /* Building the input and the graph lies outside the measured span. The clock counts
       microseconds, so a difference of 250000 prints as 0.250. */
    const gint64 start = g_get_monotonic_time();
    gegl_node_process(sink);
    const double seconds = (double)(g_get_monotonic_time() - start) / 1e6;
    printf("%s threads %d seconds %.3f\n", argv[1], threads, seconds);
    g_object_unref(graph);
    if (output)
        g_object_unref(output);
    g_object_unref(input);
    gegl_exit();
    return 0;
}
