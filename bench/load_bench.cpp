// What a host that only records pays to load the library: dlopen of libSentinela.so.1, then its
// first run (SentinelaAbreConexao on an SQLite log + IncluiProcesso + EncerraProcesso), against
// dlopen of Qt SQL alone; and how many shared objects each leaves in the process. Each case runs
// in a fresh process (a library loads once per process), ROUNDS times; the medians are printed.
// The baseline run is the same rows written with Qt SQL alone (load_bench_qtsql.cpp, a module
// dlopen'd the same way). A plain program: it links no Qt, so that nothing is loaded before the
// case starts.
//   load_bench [ROUNDS] [OTHER_LIBRARY]   (OTHER_LIBRARY: another libSentinela to dlopen, e.g.
//                                          an older build, for its dlopen and object count)

#include "sentinela.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int loadedObjects()
{
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && *info->dlpi_name)
            ++*static_cast<int*>(data);
        return 0;
    }, &count);
    return count;
}

// One case in this process; prints "dlopen_ms first_run_ms objects".
int child(const std::string& mode, const std::string& library, const std::string& log)
{
    const int before = loadedObjects();
    const auto t0 = Clock::now();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto t1 = Clock::now();
    if (!handle) {
        std::fprintf(stderr, "dlopen %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    double firstRun = 0;
    if (mode == "qtsql") {
        using Run = int (*)(const char*);
        const auto run = reinterpret_cast<Run>(dlsym(handle, "load_bench_qtsql_run"));
        const auto t2 = Clock::now();
        if (!run || run(log.c_str()) != 0) {
            std::fprintf(stderr, "the Qt SQL run failed\n");
            return 1;
        }
        firstRun = ms(t2, Clock::now());
    }
    if (mode == "record") {
        const auto open = reinterpret_cast<decltype(&SentinelaAbreConexao)>(dlsym(handle, "SentinelaAbreConexao"));
        const auto close = reinterpret_cast<decltype(&SentinelaFechaConexao)>(dlsym(handle, "SentinelaFechaConexao"));
        const auto include = reinterpret_cast<decltype(&IncluiProcesso)>(dlsym(handle, "IncluiProcesso"));
        const auto end = reinterpret_cast<decltype(&EncerraProcesso)>(dlsym(handle, "EncerraProcesso"));
        const auto error = reinterpret_cast<decltype(&SentinelaUltimoErro)>(dlsym(handle, "SentinelaUltimoErro"));
        std::u16string name = u"sqlite:";
        for (char c : log)
            name += char16_t(static_cast<unsigned char>(c));
        const auto t2 = Clock::now();
        SentinelaConexao* conexao = open(name.c_str(), nullptr);
        const int32_t run = conexao ? include(conexao, u"BENCH", u"carga", u"primeira execução") : -1;
        if (run > 0)
            end(conexao, run, u"C");
        const auto t3 = Clock::now();
        if (run <= 0) {
            const char16_t* e = error();
            std::string text;
            for (; e && *e; ++e)
                text += *e < 0x80 ? char(*e) : '?';
            std::fprintf(stderr, "first run failed: %s\n", text.c_str());
            return 1;
        }
        close(conexao);
        firstRun = ms(t2, t3);
    }
    std::printf("%f %f %d\n", ms(t0, t1), firstRun, loadedObjects() - before);
    return 0;
}

struct Result {
    double dlopenMs;
    double firstRunMs;
    int objects;
};

Result median(const char* self, const std::string& mode, const std::string& library, const std::string& log, int rounds)
{
    std::vector<double> opens, firsts;
    int objects = 0;
    for (int i = 0; i < rounds; ++i) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            std::exit(1);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            execl(self, self, "--child", mode.c_str(), library.c_str(), log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char buffer[256] = {};
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double a = 0, b = 0;
        if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(buffer, "%lf %lf %d", &a, &b, &objects) != 3) {
            std::fprintf(stderr, "case %s %s failed\n", mode.c_str(), library.c_str());
            std::exit(1);
        }
        opens.push_back(a);
        firsts.push_back(b);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(firsts.begin(), firsts.end());
    return {opens[opens.size() / 2], firsts[firsts.size() / 2], objects};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3], argv[4]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    char folder[] = "/tmp/load_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string log = std::string(folder) + "/log.db";
    const std::string apply = std::string(SENTINELA_COMMAND) + " apply sqlite:" + log + " > /dev/null";
    if (std::system(apply.c_str()) != 0)
        return 1;

    const Result qt = median(argv[0], "load", "libQt6Sql.so.6", log, rounds);
    const Result qtRun = median(argv[0], "qtsql", SENTINELA_QTSQL_MODULE, log, rounds);
    const Result core = median(argv[0], "record", SENTINELA_LIBRARY_PATH, log, rounds);
    std::printf("%-44s %10s %14s %8s\n", "case (median of fresh processes)", "dlopen ms", "first run ms", "objects");
    std::printf("%-44s %10.2f %14s %8d\n", "Qt SQL alone (libQt6Sql.so.6)", qt.dlopenMs, "-", qt.objects);
    std::printf("%-44s %10.2f %14.2f %8d\n", "Qt SQL alone, the same run by hand", qtRun.dlopenMs, qtRun.firstRunMs,
                qtRun.objects);
    std::printf("%-44s %10.2f %14.2f %8d\n", "libSentinela.so.1, first run on SQLite", core.dlopenMs, core.firstRunMs,
                core.objects);
    if (argc > 2) {
        const Result other = median(argv[0], "load", argv[2], log, rounds);
        std::printf("%-44s %10.2f %14s %8d\n", argv[2], other.dlopenMs, "-", other.objects);
    }
    std::printf("(objects: shared objects the case added to the process; the first run loads Qt's SQLite driver)\n");
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
