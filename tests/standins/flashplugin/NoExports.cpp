// A bundle that is no plug-in: it loads, but has none of the three entry points.
extern "C" __attribute__((visibility("default"))) int standin_without_entry_points()
{
    return 0;
}
