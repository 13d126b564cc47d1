<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>--connect 后面要写主机的地址，例如：hostrune --connect 127.0.0.1:3389</source>
        <translation>--connect needs the host&apos;s address, for example: hostrune --connect 127.0.0.1:3389</translation>
    </message>
    <message>
        <source>--lang 后面要写 zh（中文）或 en（英文）</source>
        <translation>--lang needs zh (Chinese) or en (English)</translation>
    </message>
    <message>
        <source>Hostrune正在运行，它正在使用：%1
请先退出程序（托盘菜单“退出程序”），再重置启动密码。
</source>
        <translation>Hostrune is running and using: %1
Exit it first (tray menu &quot;Exit Hostrune&quot;), then reset the start-up password.
</translation>
    </message>
    <message>
        <source>配置文件Remote.db无法读取，未做任何修改：%1
</source>
        <translation>Cannot read the host file Remote.db; nothing was changed: %1
</translation>
    </message>
    <message>
        <source>它已另存为：%1
</source>
        <translation>It was set aside as: %1
</translation>
    </message>
    <message>
        <source>启动密码没有开启，不需要重置：%1
</source>
        <translation>No start-up password is set, so there is nothing to reset: %1
</translation>
    </message>
    <message>
        <source>将取消 %1 的启动密码，主机和其他设置保持不变。
确定取消启动密码吗？[y/N] </source>
        <translation>This turns off the start-up password of %1; hosts and other settings stay as they are.
Turn off the start-up password? [y/N] </translation>
    </message>
    <message>
        <source>%1未做任何修改。
</source>
        <translation>%1Nothing was changed.
</translation>
    </message>
    <message>
        <source>保存失败：%1
%2
</source>
        <translation>Saving failed: %1
%2
</translation>
    </message>
    <message>
        <source>启动密码已取消，下次启动Hostrune不再询问密码。
</source>
        <translation>The start-up password is off; Hostrune will not ask for it at the next start.
</translation>
    </message>
</context>
<context>
    <name>FreeRdpLog</name>
    <message>
        <source>无法创建 %1：%2</source>
        <translation>Cannot create %1: %2</translation>
    </message>
</context>
<context>
    <name>LocalServers</name>
    <message>
        <source>另一端的程序属于其他用户（用户号 %1）</source>
        <translation>The program at the other end belongs to another user (user ID %1)</translation>
    </message>
    <message>
        <source>无法确认另一端的程序属于哪个用户</source>
        <translation>Cannot tell which user the program at the other end belongs to</translation>
    </message>
</context>
<context>
    <name>PasswordBlob</name>
    <message>
        <source>密码数据为空或不完整</source>
        <translation>The password data is empty or incomplete</translation>
    </message>
    <message>
        <source>密码数据中有不是十六进制数字的字符</source>
        <translation>The password data holds characters that are not hexadecimal digits</translation>
    </message>
</context>
<context>
    <name>PlatformText</name>
    <message>
        <source>无法打开密钥文件 %1：%2</source>
        <translation>Cannot open the key file %1: %2</translation>
    </message>
    <message>
        <source>密钥文件 %1 不是本用户私有的 32 字节文件</source>
        <translation>The key file %1 is not a private 32-byte file of this user</translation>
    </message>
    <message>
        <source>无法读取密钥文件 %1</source>
        <translation>Cannot read the key file %1</translation>
    </message>
    <message>
        <source>无法在 %1 中创建密钥文件：%2</source>
        <translation>Cannot create the key file in %1: %2</translation>
    </message>
    <message>
        <source>无法在 %1 中写入密钥文件</source>
        <translation>Cannot write the key file in %1</translation>
    </message>
    <message>
        <source>无法保存密钥文件 %1：%2</source>
        <translation>Cannot save the key file %1: %2</translation>
    </message>
    <message>
        <source>无法替换损坏的密钥文件 %1：%2</source>
        <translation>Cannot replace the damaged key file %1: %2</translation>
    </message>
    <message>
        <source>加密库 libsodium 无法初始化</source>
        <translation>The encryption library libsodium cannot be initialised</translation>
    </message>
    <message>
        <source>没有存放密钥的配置文件夹</source>
        <translation>There is no configuration folder to keep the key in</translation>
    </message>
    <message>
        <source>受保护的数据不完整</source>
        <translation>The protected data is incomplete</translation>
    </message>
    <message>
        <source>受保护的数据已被改动，或是用其他密钥生成的</source>
        <translation>The protected data has been altered, or was made with another key</translation>
    </message>
    <message>
        <source>无法保护数据：%1</source>
        <translation>Cannot protect the data: %1</translation>
    </message>
    <message>
        <source>无法取出受保护的数据：%1</source>
        <translation>Cannot unprotect the data: %1</translation>
    </message>
    <message>
        <source>无法创建管道：%1</source>
        <translation>Cannot create a pipe: %1</translation>
    </message>
    <message>
        <source>无法创建进程：%1</source>
        <translation>Cannot create a process: %1</translation>
    </message>
    <message>
        <source>无法运行 %1：%2</source>
        <translation>Cannot run %1: %2</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>没有可用的临时文件夹</source>
        <translation>No temporary folder is available</translation>
    </message>
    <message>
        <source>无法检查 %1：%2</source>
        <translation>Cannot check %1: %2</translation>
    </message>
    <message>
        <source>%1 是一个链接（属于用户号 %2），不会跟随它</source>
        <translation>%1 is a link (owned by user ID %2) and is not followed</translation>
    </message>
    <message>
        <source>%1 不是通信接口（属于用户号 %2）</source>
        <translation>%1 is not a socket (owned by user ID %2)</translation>
    </message>
    <message>
        <source>%1 是其他用户（用户号 %2）的通信接口</source>
        <translation>%1 is a socket of another user (user ID %2)</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1：%2</source>
        <translation>Cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>无法检查文件夹 %1：%2</source>
        <translation>Cannot check the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 是一个链接（属于用户号 %2），不是真正的文件夹</source>
        <translation>%1 is a link (owned by user ID %2), not a real folder</translation>
    </message>
    <message>
        <source>%1 是一个文件，不是文件夹（属于用户号 %2）</source>
        <translation>%1 is a file, not a folder (owned by user ID %2)</translation>
    </message>
    <message>
        <source>%1 是其他用户的文件夹（用户号 %2，权限 %3）</source>
        <translation>%1 is another user&apos;s folder (user ID %2, permissions %3)</translation>
    </message>
    <message>
        <source>无法打开文件夹 %1：%2</source>
        <translation>Cannot open the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 在检查时被换掉了</source>
        <translation>%1 was replaced while it was being checked</translation>
    </message>
    <message>
        <source>其他用户可以进入 %1（权限 %2）</source>
        <translation>Other users can enter %1 (permissions %2)</translation>
    </message>
    <message>
        <source>无法在 %1 中创建私有文件夹：%2</source>
        <translation>Cannot create a private folder in %1: %2</translation>
    </message>
    <message>
        <source>%1 不是本用户的文件</source>
        <translation>%1 does not belong to this user</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>磁盘空间已满</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>No such file or folder</translation>
    </message>
    <message>
        <source>磁盘是写保护的</source>
        <translation>The disk is write-protected</translation>
    </message>
    <message>
        <source>已有同名的文件</source>
        <translation>A file of that name already exists</translation>
    </message>
    <message>
        <source>文件正在被使用</source>
        <translation>The file is in use</translation>
    </message>
    <message>
        <source>系统错误（错误号 %1）</source>
        <translation>System error (error number %1)</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>The disk quota is exceeded</translation>
    </message>
    <message>
        <source>文件系统是只读的</source>
        <translation>The file system is read-only</translation>
    </message>
    <message>
        <source>路径中的一项不是文件夹</source>
        <translation>A part of the path is not a folder</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <source>路径中的链接太多或不允许是链接</source>
        <translation>Too many links in the path, or a link where none is allowed</translation>
    </message>
    <message>
        <source>路径太长</source>
        <translation>The path is too long</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>读写设备出错</source>
        <translation>Input/output error on the device</translation>
    </message>
    <message>
        <source>资源暂时不可用</source>
        <translation>The resource is temporarily unavailable</translation>
    </message>
    <message>
        <source>不是可以运行的程序</source>
        <translation>Not a program that can be run</translation>
    </message>
    <message>
        <source>不能跨磁盘移动</source>
        <translation>Cannot move across disks</translation>
    </message>
    <message>
        <source>参数无效</source>
        <translation>Invalid argument</translation>
    </message>
</context>
<context>
    <name>RdpClient</name>
    <message>
        <source>找不到 xfreerdp（FreeRDP 客户端，Debian 软件包 freerdp2-x11）</source>
        <translation>xfreerdp was not found (the FreeRDP client, Debian package freerdp2-x11)</translation>
    </message>
    <message>
        <source>找不到 %1</source>
        <translation>%1 was not found</translation>
    </message>
    <message>
        <source>无法创建管道：%1</source>
        <translation>Cannot create a pipe: %1</translation>
    </message>
</context>
<context>
    <name>RemoteDb</name>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>%1 是其他用户的链接，无法移开</source>
        <translation>%1 is another user&apos;s link and cannot be moved aside</translation>
    </message>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
</context>
<context>
    <name>WidgetPrompts</name>
    <message>
        <source>信息：</source>
        <translation>Information</translation>
    </message>
</context>
</TS>
