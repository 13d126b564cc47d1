#include "services/SystemErrorText.h"

#include <cerrno>

namespace hostrune {

std::string systemErrorText(int errnoValue) {
    switch (errnoValue) {
    case EACCES:
    case EPERM:
        return "没有权限";
    case ENOSPC:
        return "磁盘空间已满";
#ifdef EDQUOT
    case EDQUOT:
        return "超出了磁盘配额";
#endif
    case ENOENT:
        return "文件或文件夹不存在";
    case EROFS:
        return "文件系统是只读的";
    case EEXIST:
        return "已有同名的文件";
    case ENOTDIR:
        return "路径中的一项不是文件夹";
    case EISDIR:
        return "这是一个文件夹";
#ifdef ELOOP
    case ELOOP:
        return "路径中的链接太多或不允许是链接";
#endif
    case ENAMETOOLONG:
        return "路径太长";
    case EMFILE:
    case ENFILE:
        return "打开的文件太多";
    case ENOMEM:
        return "内存不足";
    case EIO:
        return "读写设备出错";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "文件正在被使用";
    case EAGAIN:
        return "资源暂时不可用";
    case ENOEXEC:
        return "不是可以运行的程序";
    case EXDEV:
        return "不能跨磁盘移动";
    case EINVAL:
        return "参数无效";
    default:
        return "系统错误（错误号 " + std::to_string(errnoValue) + "）";
    }
}

} // namespace hostrune
