/* Preload library for 32-bit Wine under qemu-user (see scripts/emulation.sh).
 *
 * qemu delivers a guest's hardware fault with the trap number of the signal
 * context set to -1, and Wine's 32-bit signal handlers decide by that number:
 * every access violation became an illegal instruction and guard pages never
 * reached the virtual memory manager. This library wraps sigaction(): for the
 * fault signals it installs its own handler, which fills in the trap number
 * the kernel would have written (from the signal and si_code) and then calls
 * the program's handler. Everything else passes through unchanged, and a
 * caller asking for the current action sees its own handler.
 *
 * Built with the host compiler alone (-m32 -nostdlib, no 32-bit libc headers),
 * so the few kernel records it touches are declared here. The same source
 * built for x86_64 with NX_TRAPNO_NOOP is the empty twin that 64-bit children
 * of emulated programs load through the same LD_PRELOAD path ($LIB).
 */
#ifndef NX_TRAPNO_NOOP

typedef struct {
    int si_signo;
    int si_errno;
    int si_code;
} nx_siginfo_head;

typedef void (*nx_sigaction_fn)(int, nx_siginfo_head *, void *);

/* glibc's struct sigaction on i386. */
typedef struct {
    nx_sigaction_fn sa_sigaction;
    unsigned long sa_mask[32];
    int sa_flags;
    void (*sa_restorer)(void);
} nx_sigaction_rec;

/* ucontext_t on i386: flags, link, stack_t (3 words), then gregs[19]. */
enum { NX_UC_GREGS_WORD = 5, NX_REG_TRAPNO = 12 };
enum { NX_SIGILL = 4, NX_SIGTRAP = 5, NX_SIGBUS = 7, NX_SIGFPE = 8, NX_SIGSEGV = 11, NX_NSIG = 65 };
enum { NX_SA_SIGINFO = 4 };
/* si_code values the fault signals carry. */
enum { NX_SI_KERNEL = 0x80, NX_FPE_INTDIV = 1, NX_FPE_INTOVF = 2, NX_BUS_ADRALN = 1,
       NX_TRAP_TRACE = 2 };
/* x86 exception vectors, as the kernel reports them in the trap number. */
enum { NX_TRAP_DIVIDE = 0, NX_TRAP_DEBUG = 1, NX_TRAP_INT3 = 3, NX_TRAP_OVERFLOW = 4,
       NX_TRAP_INVALID_OP = 6, NX_TRAP_GP = 13, NX_TRAP_PAGE = 14, NX_TRAP_X87 = 16,
       NX_TRAP_ALIGN = 17 };

#define NX_RTLD_NEXT ((void *)-1l)
extern void *dlsym(void *handle, const char *name);

typedef int (*nx_sigaction_call)(int, const nx_sigaction_rec *, nx_sigaction_rec *);

static nx_sigaction_fn g_handlers[NX_NSIG];

static int TrapFor(int sig, int code)
{
    switch (sig) {
    case NX_SIGSEGV: return code == NX_SI_KERNEL ? NX_TRAP_GP : NX_TRAP_PAGE;
    case NX_SIGBUS:  return code == NX_BUS_ADRALN ? NX_TRAP_ALIGN : NX_TRAP_PAGE;
    case NX_SIGILL:  return NX_TRAP_INVALID_OP;
    case NX_SIGTRAP: return code == NX_TRAP_TRACE ? NX_TRAP_DEBUG : NX_TRAP_INT3;
    case NX_SIGFPE:
        if (code == NX_FPE_INTDIV) return NX_TRAP_DIVIDE;
        return code == NX_FPE_INTOVF ? NX_TRAP_OVERFLOW : NX_TRAP_X87;
    }
    return -1;
}

static void FaultHandler(int sig, nx_siginfo_head *info, void *context)
{
    long *gregs = (long *)context + NX_UC_GREGS_WORD;
    if (gregs[NX_REG_TRAPNO] == -1 && info)
        gregs[NX_REG_TRAPNO] = TrapFor(sig, info->si_code);
    g_handlers[sig](sig, info, context);
}

static int IsFaultSignal(int sig)
{
    return sig == NX_SIGSEGV || sig == NX_SIGBUS || sig == NX_SIGILL || sig == NX_SIGTRAP ||
           sig == NX_SIGFPE;
}

int sigaction(int sig, const nx_sigaction_rec *act, nx_sigaction_rec *old)
{
    static nx_sigaction_call s_real;
    if (!s_real)
        s_real = (nx_sigaction_call)dlsym(NX_RTLD_NEXT, "sigaction");
    if (!s_real || !IsFaultSignal(sig))
        return s_real ? s_real(sig, act, old) : -1;

    /* The program's handler is in place before the wrapper can run. */
    nx_sigaction_fn previous = g_handlers[sig];
    nx_sigaction_rec wrapped;
    const nx_sigaction_rec *pass = act;
    int wraps = act && (act->sa_flags & NX_SA_SIGINFO) &&
                (unsigned long)act->sa_sigaction > 1;   /* not SIG_DFL or SIG_IGN */
    if (wraps) {
        g_handlers[sig] = act->sa_sigaction;
        wrapped = *act;
        wrapped.sa_sigaction = FaultHandler;
        pass = &wrapped;
    }
    int rc = s_real(sig, pass, old);
    if (rc != 0) {
        g_handlers[sig] = previous;
        return rc;
    }
    if (old && old->sa_sigaction == FaultHandler)
        old->sa_sigaction = previous;
    if (act && !wraps)
        g_handlers[sig] = 0;
    return 0;
}

#else
/* The 64-bit twin: nothing to do, it only has to load. */
int nx_trapno_noop;
#endif
