"""What every part of the power-cut check shares: the save, its amount and places, the calls
the trace records."""

AMOUNT, PATCHED = 500, 99999999
# Changes in different 4 KiB blocks, and one across a block boundary.
OFFSETS = (16, 4094, 20000)
SAVE_SIZE, BLOCK = 24 * 1024, 4096
NOBODY = (65534, 65534)
# More choices than this at one moment are sampled, and the output says so.
MOST_CHOICES, SAMPLES = 10, 1024
JOURNAL_ENDINGS = (".moneypatch-journal", ".journal")
STATE_FOLDER = "bramblecourt-money-patcher"
MODELLED = ("openat,close,fcntl,lseek,write,pwrite64,writev,pwritev,pwritev2,pread64,ftruncate,"
            "copy_file_range,ioctl,fsync,fdatasync,linkat,renameat,renameat2,unlinkat,?mkdir,"
            "mkdirat,fchmod,fchown,utimensat")
# Calls that change files in ways the model does not follow: the replay refuses a trace where
# they touch the save's folders, rather than miss what they did.
REFUSED = ("?open,?creat,?link,?rename,?unlink,?rmdir,?symlink,symlinkat,truncate,fallocate,dup,"
           "?dup2,dup3,sync,syncfs,sendfile,splice,mknodat,fchmodat,fchownat")


def original_save():
    # Text-like records, so the program takes it for a save; no zero bytes, so the amount is
    # only where it is planted.
    data = bytearray(b"".join(b"Bramblecourt record %05d;" % i for i in range(1100))[:SAVE_SIZE])
    for at in OFFSETS:
        data[at:at + 4] = AMOUNT.to_bytes(4, "little")
    return bytes(data)


def patched_save(original):
    data = bytearray(original)
    for at in OFFSETS:
        data[at:at + 4] = PATCHED.to_bytes(4, "little")
    return bytes(data)
