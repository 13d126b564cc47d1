#include "services/SystemErrorText.h"

#include "services/platform/PlatformText.h"

#include <cerrno>

namespace hostrune {

using platform::platformText;

std::string systemErrorText(int errnoValue) {
    switch (errnoValue) {
    case EACCES:
    case EPERM:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "没有权限"));
    case ENOSPC:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "磁盘空间已满"));
#ifdef EDQUOT
    case EDQUOT:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "超出了磁盘配额"));
#endif
    case ENOENT:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "文件或文件夹不存在"));
    case EROFS:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "文件系统是只读的"));
    case EEXIST:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "已有同名的文件"));
    case ENOTDIR:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "路径中的一项不是文件夹"));
    case EISDIR:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "这是一个文件夹"));
#ifdef ELOOP
    case ELOOP:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "路径中的链接太多或不允许是链接"));
#endif
    case ENAMETOOLONG:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "路径太长"));
    case EMFILE:
    case ENFILE:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "打开的文件太多"));
    case ENOMEM:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "内存不足"));
    case EIO:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "读写设备出错"));
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "文件正在被使用"));
    case EAGAIN:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "资源暂时不可用"));
    case ENOEXEC:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "不是可以运行的程序"));
    case EXDEV:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "不能跨磁盘移动"));
    case EINVAL:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "参数无效"));
    default:
        return platformText(QT_TRANSLATE_NOOP("PlatformText", "系统错误（错误号 %1）"), {std::to_string(errnoValue)});
    }
}

} // namespace hostrune
