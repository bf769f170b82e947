// image-check FILE [MIN_STDDEV]: fails unless FILE is a PNG whose pixel values vary (a blank or one-colour
// frame fails). Prints the size and the standard deviation of the grey levels.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: image-check FILE.png [MIN_STDDEV]\n");
        return 2;
    }
    double minStddev = argc > 2 ? std::atof(argv[2]) : 8.0;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(argv[1], &w, &h, &n, 3);
    if (!pixels) {
        std::fprintf(stderr, "image-check: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    double sum = 0, sumSq = 0;
    size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; ++i) {
        double g = 0.299 * pixels[i * 3] + 0.587 * pixels[i * 3 + 1] + 0.114 * pixels[i * 3 + 2];
        sum += g;
        sumSq += g * g;
    }
    stbi_image_free(pixels);
    double mean = sum / count;
    double stddev = std::sqrt(std::max(0.0, sumSq / count - mean * mean));
    std::printf("%s: %dx%d, mean grey %.1f, stddev %.1f (minimum %.1f)\n", argv[1], w, h, mean, stddev,
                minStddev);
    return stddev >= minStddev ? 0 : 1;
}
