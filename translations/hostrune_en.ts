<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AddHostWindow</name>
    <message>
        <source>添加主机</source>
        <translation>Add Host</translation>
    </message>
</context>
<context>
    <name>ClockText</name>
    <message>
        <source>yyyy年M月d日</source>
        <translation>yyyy-MM-dd </translation>
    </message>
    <message>
        <source>H时m分s秒</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>H时m分</source>
        <translation>HH:mm</translation>
    </message>
    <message>
        <source>H时</source>
        <translation>HH:00</translation>
    </message>
</context>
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
    <name>DialogHelpers</name>
    <message>
        <source>:/hostrune/banner.png</source>
        <translation>:/hostrune/banner_en.png</translation>
    </message>
</context>
<context>
    <name>EditHostWindow</name>
    <message>
        <source>修改主机</source>
        <translation>Edit Host</translation>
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
    <name>HelpTexts</name>
    <message>
        <source>【主机管理使用方法】<byte value="xd"/>
<byte value="xd"/>
1.添加主机直接带上端口号如192.168.0.100:3389，不加端口号自动识别为3389<byte value="xd"/>
2.鼠标左键双击需要远程的主机即可实现连接<byte value="xd"/>
3.检测主机是否在线，默认为30秒检测一次，如添加导入修改主机则立即进行检测</source>
        <translation>[Managing hosts]<byte value="xd"/>
<byte value="xd"/>
1. Add a host with its port, such as 192.168.0.100:3389; without a port, 3389 is used.<byte value="xd"/>
2. Double-click a host with the left mouse button to connect to it.<byte value="xd"/>
3. Whether each host is online is checked every 30 seconds, and at once after hosts are added, imported or edited.</translation>
    </message>
    <message>
        <source>【批量导入主机】<byte value="xd"/>
格式必须为：IP/帐号/密码，如：<byte value="xd"/>
<byte value="xd"/>
192.168.0.100/administrator/480917<byte value="xd"/>
192.168.0.200:3389/administrator/907582<byte value="xd"/>
<byte value="xd"/>
端口号不写默认为3389</source>
        <translation>[Importing hosts]<byte value="xd"/>
Each line must read IP/user/password, for example:<byte value="xd"/>
<byte value="xd"/>
192.168.0.100/administrator/480917<byte value="xd"/>
192.168.0.200:3389/administrator/907582<byte value="xd"/>
<byte value="xd"/>
Without a port, 3389 is used.</translation>
    </message>
    <message>
        <source>【关于本软件】<byte value="xd"/>
<byte value="xd"/>
1.采用RC4混合加密，保证数据的基础安全性<byte value="xd"/>
2.本程序不操作注册表，不进行网络上传通讯，只调用系统自带mstsc可内网使用<byte value="xd"/>
3.程序正常关闭才会写出Remote.db配置文件，请勿结束进程，以免数据不保存</source>
        <translation>[About Hostrune]<byte value="xd"/>
<byte value="xd"/>
1. The stored data is enciphered with RC4 mixed with other steps, for basic protection.<byte value="xd"/>
2. Hostrune leaves the registry alone and uploads nothing; it only starts the system&apos;s own Remote Desktop client, so it works on a closed internal network.<byte value="xd"/>
3. Remote.db is written when the program closes normally: do not kill the process, or changes may not be saved.</translation>
    </message>
</context>
<context>
    <name>HostCommands</name>
    <message>
        <source>正在导入主机...</source>
        <translation>Importing hosts...</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>批量导入</source>
        <translation>Import Hosts</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>等共%1</source>
        <translation> and others (%1 in all)</translation>
    </message>
    <message>
        <source>没有导入任何主机。</source>
        <translation>No host was imported.</translation>
    </message>
    <message>
        <source>其余的行已导入，共%1个主机。</source>
        <translation>The other lines were imported: %1 hosts.</translation>
    </message>
    <message>
        <source>您还没有选择要修改的主机！</source>
        <translation>You have not chosen a host to edit.</translation>
    </message>
    <message>
        <source>您还没有选择要删除的主机！</source>
        <translation>You have not chosen a host to delete.</translation>
    </message>
    <message>
        <source>确定删除全部主机信息？</source>
        <translation>Delete every host in the list?</translation>
    </message>
    <message>
        <source>批量导入主机信息</source>
        <translation>Import Hosts</translation>
    </message>
    <message>
        <source>“%1”不是普通文件，没有导入任何主机。</source>
        <translation>&quot;%1&quot; is not a regular file; no host was imported.</translation>
    </message>
    <message>
        <source>文件“%1”超过%2 MB，没有导入任何主机。
请把主机分到几个较小的文件里再导入。</source>
        <translation>The file &quot;%1&quot; is larger than %2 MB; no host was imported.
Split the hosts into a few smaller files and import those.</translation>
    </message>
    <message>
        <source>无法读取文件“%1”，没有导入任何主机。</source>
        <translation>Cannot read the file &quot;%1&quot;; no host was imported.</translation>
    </message>
    <message>
        <source>文件“%1”第%2行含有无法识别的文字或空字符，已跳过；%3
请把文件存为 UTF-8 或 GBK 编码后再导入这些行。</source>
        <translation>Line(s) %2 of the file &quot;%1&quot; could not be read (unknown characters or a zero character) and were skipped. %3
Save the file as UTF-8 or GBK, then import those lines again.</translation>
    </message>
    <message>
        <source> 行（第 %1%2 行）</source>
        <translation> line(s) (line %1%2)</translation>
    </message>
    <message>
        <source> 行</source>
        <translation> line(s)</translation>
    </message>
    <message>
        <source>导入 %1 个主机，跳过 %2，其中 %3 个与已有主机相同</source>
        <translation>Imported %1 host(s), skipped %2; %3 of them are the same as hosts already in the list</translation>
    </message>
    <message>
        <source>第%1行的服务器IP或用户名超过%2个字符，</source>
        <translation>line %1 has a server address or user name longer than %2 characters, </translation>
    </message>
    <message>
        <source>文件“%1”</source>
        <translation>File “%1”: </translation>
    </message>
    <message>
        <source>已跳过；</source>
        <translation>so it was skipped; </translation>
    </message>
    <message>
        <source>也已跳过。</source>
        <translation>so it was skipped as well.</translation>
    </message>
    <message>
        <source>确定删除 %1？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>确定删除 %1（%2）？</source>
        <translation>Delete %1 (%2)?</translation>
    </message>
</context>
<context>
    <name>HostFormWindow</name>
    <message>
        <source>主机设置：</source>
        <translation>Host details</translation>
    </message>
    <message>
        <source>服务器IP：</source>
        <translation>Server IP:</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>请把主机信息输入完整!</source>
        <translation>Please fill in the address, the user name and the password.</translation>
    </message>
    <message>
        <source>服务器IP</source>
        <translation>The server IP</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>The user name</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>The password</translation>
    </message>
    <message>
        <source>%1中含有换行符或空字符，请删除后再确认。</source>
        <translation>%1 contains a line break or a zero character. Remove it, then confirm again.</translation>
    </message>
    <message>
        <source>%1超过%2个字符，请删除多余部分后再确认。</source>
        <translation>%1 is longer than %2 characters. Shorten it, then confirm again.</translation>
    </message>
</context>
<context>
    <name>HostListModel</name>
    <message>
        <source>检测中</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>服务器IP地址</source>
        <translation>Server address</translation>
    </message>
    <message>
        <source>用户名</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>在线状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>在线</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
</context>
<context>
    <name>IpLookups</name>
    <message>
        <source>没有写入权限或文件夹不存在</source>
        <translation>no permission to write, or the folder does not exist</translation>
    </message>
    <message>
        <source>文件格式有误</source>
        <translation>the file&apos;s format is wrong</translation>
    </message>
    <message>
        <source>原因：连接查询服务 %1 超时</source>
        <translation>Reason: connecting to the look-up service %1 timed out</translation>
    </message>
    <message>
        <source>原因：查询服务 %1 拒绝连接</source>
        <translation>Reason: the look-up service %1 refused the connection</translation>
    </message>
    <message>
        <source>原因：找不到查询服务 %1</source>
        <translation>Reason: the look-up service %1 was not found</translation>
    </message>
    <message>
        <source>原因：无法连接到查询服务 %1</source>
        <translation>Reason: cannot connect to the look-up service %1</translation>
    </message>
    <message>
        <source>原因：向查询服务 %1 的请求失败</source>
        <translation>Reason: the request to the look-up service %1 failed</translation>
    </message>
    <message>
        <source>原因：查询服务 %1 上没有这个页面（HTTP 404）</source>
        <translation>Reason: the look-up service %1 has no such page (HTTP 404)</translation>
    </message>
    <message>
        <source>原因：查询服务 %1 答复 HTTP %2</source>
        <translation>Reason: the look-up service %1 answered HTTP %2</translation>
    </message>
    <message>
        <source>原因：查询服务 %1 的答复中没有地址</source>
        <translation>Reason: the answer of the look-up service %1 holds no address</translation>
    </message>
    <message>
        <source>查询到的域名IP为:</source>
        <translation>IP address of the website: </translation>
    </message>
    <message>
        <source>原因：本机的域名解析找不到“%1”（未设置域名查询服务）</source>
        <translation>Reason: this computer&apos;s name resolution cannot find &quot;%1&quot; (no domain look-up service is set)</translation>
    </message>
    <message>
        <source>（未设置域名查询服务，以上地址来自本机的域名解析）</source>
        <translation>(No domain look-up service is set; the address above comes from this computer&apos;s name resolution.)</translation>
    </message>
    <message>
        <source>公网IP:</source>
        <translation>Public IP: </translation>
    </message>
    <message>
        <source>未设置公网IP查询服务：请在菜单“连接参数”→“查询服务设置…”中填写。</source>
        <translation>No public IP look-up service is set: enter one under Connection &gt; Look-up Services.</translation>
    </message>
    <message>
        <source>查询到的公网IP为:</source>
        <translation>Your public IP address: </translation>
    </message>
</context>
<context>
    <name>LaunchMessage</name>
    <message>
        <source>您还未选择要连接的主机!</source>
        <translation>You have not chosen a host to connect to.</translation>
    </message>
    <message>
        <source>无法写入连接文件：</source>
        <translation>Cannot write the connection file: </translation>
    </message>
    <message>
        <source>无法启动远程桌面客户端：</source>
        <translation>Cannot start the Remote Desktop client: </translation>
    </message>
    <message>
        <source>无法保护 %1 的密码，连接文件中没有密码：%2</source>
        <translation>Cannot protect the password of %1, so the connection file holds none: %2</translation>
    </message>
    <message>
        <source>连接程序意外结束</source>
        <translation>The connection program ended unexpectedly</translation>
    </message>
    <message>
        <source>用户名或密码错误</source>
        <translation>Wrong user name or password</translation>
    </message>
    <message>
        <source>服务器证书被拒绝</source>
        <translation>The server&apos;s certificate was refused</translation>
    </message>
    <message>
        <source>端口未开放（连接被拒绝）</source>
        <translation>The port is closed (connection refused)</translation>
    </message>
    <message>
        <source>无法连接到主机</source>
        <translation>Cannot reach the host</translation>
    </message>
    <message>
        <source>无法读取连接文件</source>
        <translation>Cannot read the connection file</translation>
    </message>
    <message>
        <source>无法取出密码（数据保护密钥不可用）</source>
        <translation>Cannot unprotect the password (the data protection key is not available)</translation>
    </message>
    <message>
        <source>无法在私有文件夹中写入连接文件</source>
        <translation>Cannot write the connection file in the private folder</translation>
    </message>
    <message>
        <source>无法启动 xfreerdp</source>
        <translation>Cannot start xfreerdp</translation>
    </message>
    <message>
        <source>远程桌面客户端异常结束（退出码 %1）</source>
        <translation>The Remote Desktop client ended abnormally (exit code %1)</translation>
    </message>
    <message>
        <source>主机没有应答</source>
        <translation>The host does not answer</translation>
    </message>
    <message>
        <source>连接失败：%1 %2</source>
        <translation>Connection failed: %1 %2</translation>
    </message>
    <message>
        <source>正在连接 %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>正在连接 %1…（上一次连接还没有结果，不再启动新的客户端）</source>
        <translation>Connecting to %1… (the previous attempt has no result yet, so no new client is started)</translation>
    </message>
    <message>
        <source>已连接 %1</source>
        <translation>Connected to %1</translation>
    </message>
    <message>
        <source>端口可以连通，但远程桌面服务没有应答</source>
        <translation>The port can be reached, but the Remote Desktop service does not answer</translation>
    </message>
    <message>
        <source>原因不明</source>
        <translation>reason unknown</translation>
    </message>
    <message>
        <source>连接 %1 超过 %2 秒没有建立会话：%3</source>
        <translation>No session with %1 after %2 seconds: %3</translation>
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
    <name>LookupSettingsWindow</name>
    <message>
        <source>查询服务设置</source>
        <translation>Look-up Services</translation>
    </message>
    <message>
        <source>域名查询服务：</source>
        <translation>Domain look-up:</translation>
    </message>
    <message>
        <source>公网IP查询服务：</source>
        <translation>Public IP look-up:</translation>
    </message>
    <message>
        <source>填写服务的主机名，可带端口（如 ip.example.com:8080）。
域名查询留空时使用本机的域名解析；公网IP查询留空则不查询。</source>
        <translation>Enter the service&apos;s host name, with a port if needed (such as ip.example.com:8080).
An empty domain look-up uses this computer&apos;s name resolution; an empty public IP look-up is not queried.</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>“%1”不是服务地址：只填主机名，可带“:端口”，不要空格或“/”。</source>
        <translation>&quot;%1&quot; is not a service address: enter a host name only, with &quot;:port&quot; if needed, without spaces or &quot;/&quot;.</translation>
    </message>
    <message>
        <source>无法保存查询服务设置到“%1”：%2</source>
        <translation>Cannot save the look-up services to &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>正在载入主机 %v / %m</source>
        <translation>Loading hosts %v / %m</translation>
    </message>
    <message>
        <source>Ping测试</source>
        <translation>Ping</translation>
    </message>
    <message>
        <source>Telnet测试</source>
        <translation>Port test (Telnet)</translation>
    </message>
    <message>
        <source>网址定位Ip</source>
        <translation>IP of a website</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>本机公网Ip</source>
        <translation>My public IP</translation>
    </message>
    <message>
        <source>输出窗口</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>主机管理</source>
        <translation>&amp;Hosts</translation>
    </message>
    <message>
        <source>添加主机</source>
        <translation>&amp;Add Host...</translation>
    </message>
    <message>
        <source>修改主机</source>
        <translation>&amp;Edit Host...</translation>
    </message>
    <message>
        <source>删除主机</source>
        <translation>&amp;Delete Host</translation>
    </message>
    <message>
        <source>全部删除</source>
        <translation>Delete A&amp;ll Hosts</translation>
    </message>
    <message>
        <source>批量导入</source>
        <translation>&amp;Import Hosts...</translation>
    </message>
    <message>
        <source>刷新列表</source>
        <translation>&amp;Refresh List</translation>
    </message>
    <message>
        <source>立即保存</source>
        <translation>&amp;Save Now</translation>
    </message>
    <message>
        <source>连接参数</source>
        <translation>&amp;Connection</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Connection &amp;Settings...</translation>
    </message>
    <message>
        <source>启动密码</source>
        <translation>Start-up &amp;Password</translation>
    </message>
    <message>
        <source>设置密码</source>
        <translation>&amp;Set Password...</translation>
    </message>
    <message>
        <source>取消密码启动</source>
        <translation>&amp;Turn Off Start-up Password</translation>
    </message>
    <message>
        <source>联系作者找回启动密码</source>
        <translation>&amp;Forgotten Start-up Password</translation>
    </message>
    <message>
        <source>使用方法</source>
        <translation>H&amp;elp</translation>
    </message>
    <message>
        <source>如何使用主机管理</source>
        <translation>&amp;Managing Hosts</translation>
    </message>
    <message>
        <source>如何批量导入主机</source>
        <translation>&amp;Importing Hosts</translation>
    </message>
    <message>
        <source>本软件简要说明(必读)</source>
        <translation>&amp;About Hostrune (Read First)</translation>
    </message>
    <message>
        <source>托盘菜单</source>
        <translation>Tray Menu</translation>
    </message>
    <message>
        <source>显示程序</source>
        <translation>&amp;Show Hostrune</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>E&amp;xit Hostrune</translation>
    </message>
    <message>
        <source>确定要退出Hostrune？</source>
        <translation>Exit Hostrune?</translation>
    </message>
    <message>
        <source>“%1”窗口还没有关闭，其中的修改尚未确定。<byte value="xd"/>
确定：放弃这些修改并退出程序；取消：回到该窗口。</source>
        <translation>The window &quot;%1&quot; is still open and its changes are not confirmed.<byte value="xd"/>
OK: discard those changes and exit; Cancel: go back to that window.</translation>
    </message>
    <message>
        <source>查询服务设置…</source>
        <translation>&amp;Look-up Services...</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>复制地址</source>
        <translation>Copy &amp;Address</translation>
    </message>
    <message>
        <source>按地址或用户名筛选 (Ctrl+F)</source>
        <translation>Filter: address or user (Ctrl+F)</translation>
    </message>
    <message>
        <source>显示 %1 / 共 %2</source>
        <translation>Showing %1 of %2</translation>
    </message>
</context>
<context>
    <name>OnlineMonitor</name>
    <message>
        <source>在线 %1  离线 %2  未检测 %3</source>
        <translation>Online %1  Offline %2  Untested %3</translation>
    </message>
    <message>
        <source>  正在检测…</source>
        <translation>  Testing…</translation>
    </message>
</context>
<context>
    <name>ParametersWindow</name>
    <message>
        <source>参数设置</source>
        <translation>Connection Settings</translation>
    </message>
    <message>
        <source>分辨率：(默认1024*768)</source>
        <translation>Resolution (default 1024*768):</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>是否全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>高度:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>连接方式：(默认Console多用户连接)</source>
        <translation>Session (default: Console, multi-user):</translation>
    </message>
    <message>
        <source>Console单用户连接</source>
        <translation>Console (single user)</translation>
    </message>
    <message>
        <source>Admin多用户连接</source>
        <translation>Admin (multi-user)</translation>
    </message>
    <message>
        <source>颜色质量：(默认16位色)</source>
        <translation>Color depth (default 16-bit):</translation>
    </message>
    <message>
        <source>增强色15位</source>
        <translation>15-bit</translation>
    </message>
    <message>
        <source>增强色16位</source>
        <translation>16-bit</translation>
    </message>
    <message>
        <source>真彩24位</source>
        <translation>24-bit</translation>
    </message>
    <message>
        <source>最高32位</source>
        <translation>32-bit</translation>
    </message>
    <message>
        <source>键盘组合键：(默认全屏下)</source>
        <translation>Windows key combinations (default: full screen):</translation>
    </message>
    <message>
        <source>本地电脑</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>远程服务器</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>当全屏时</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>远程音频：(默认不播放)</source>
        <translation>Remote audio, played on (default: do not play):</translation>
    </message>
    <message>
        <source>不播放</source>
        <translation>Do not play</translation>
    </message>
    <message>
        <source>映射本机磁盘：(默认不映射)</source>
        <translation>Local drives on the server (default: off):</translation>
    </message>
    <message>
        <source>开启映射</source>
        <translation>Map drives</translation>
    </message>
    <message>
        <source>不开启映射</source>
        <translation>Do not map</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>请把分辨率宽度/高度输入完整!</source>
        <translation>Please enter both the width and the height of the resolution.</translation>
    </message>
    <message>
        <source>分辨率小于640*480!</source>
        <translation>The resolution is smaller than 640*480.</translation>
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
    <name>PasswordWindow</name>
    <message>
        <source>启动密码</source>
        <translation>Start-up Password</translation>
    </message>
    <message>
        <source>设置程序启动密码：</source>
        <translation>Set a password asked for at every start:</translation>
    </message>
    <message>
        <source>启动密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>设置密码</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>密码已经设置成功！程序重启后生效！</source>
        <translation>The password is set. It is asked for from the next start on.</translation>
    </message>
</context>
<context>
    <name>PingTest</name>
    <message>
        <source>Ping：%1---回复时间：%2ms</source>
        <translation>Ping %1 --- reply time: %2 ms</translation>
    </message>
    <message>
        <source>10次Ping：%1-平均：%2ms</source>
        <translation>10 pings to %1 - average: %2 ms</translation>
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
    <name>PortProbe</name>
    <message>
        <source>IP:%1，端口:%2检测中:</source>
        <translation>Checking IP %1, port %2:</translation>
    </message>
    <message>
        <source>IP:%1，端口:%2开放的</source>
        <translation>IP %1, port %2: open</translation>
    </message>
    <message>
        <source>IP:%1，端口:%2关闭的</source>
        <translation>IP %1, port %2: closed</translation>
    </message>
</context>
<context>
    <name>ProgramEnd</name>
    <message>
        <source>程序被意外结束，主机列表未能保存。</source>
        <translation>The program was ended unexpectedly; the host list could not be saved.</translation>
    </message>
    <message>
        <source>：保存主机列表并退出。</source>
        <translation>: saving the host list and exiting.</translation>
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
    <name>SingleInstance</name>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>StartProgram</name>
    <message>
        <source>%1“%2”不是普通文件（可能是管道、设备或文件夹），Hostrune不会打开它，程序将退出。<byte value="xd"/>
请把它移走或改名后再启动。</source>
        <translation>The %1 &quot;%2&quot; is not a regular file (it may be a pipe, a device or a folder). Hostrune will not open it and exits now.<byte value="xd"/>
Move or rename it, then start Hostrune again.</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>配置文件的锁文件无法识别（可能是程序写入它时被中断），不知道是哪台电脑在使用：<byte value="xd"/>
%1<byte value="xd"/>
锁文件的时间：%2<byte value="xd"/>
<byte value="xd"/>
如果没有别的Hostrune在使用这个文件，可以接管并打开它。<byte value="xd"/>
确定：接管并打开；取消：退出程序。</source>
        <translation>The lock file of the host file cannot be read (perhaps the program was interrupted while writing it), so it is not known which computer is using:<byte value="xd"/>
%1<byte value="xd"/>
Time of the lock file: %2<byte value="xd"/>
<byte value="xd"/>
If no other Hostrune is using this file, you can take it over and open it.<byte value="xd"/>
OK: take over and open; Cancel: exit.</translation>
    </message>
    <message>
        <source>（未记录名称）</source>
        <translation>(no name recorded)</translation>
    </message>
    <message>
        <source>配置文件正由另一台电脑上的Hostrune使用，或那台电脑上的Hostrune没有正常退出：<byte value="xd"/>
%1<byte value="xd"/>
电脑：%2（进程号 %3）<byte value="xd"/>
开始使用的时间：%4<byte value="xd"/>
<byte value="xd"/>
如果那台电脑上的Hostrune已经关闭，可以接管并打开这个文件；如果它还在运行，两边保存时后保存的一方会覆盖另一方的修改。<byte value="xd"/>
确定：接管并打开；取消：退出程序。</source>
        <translation>The host file is in use by Hostrune on another computer, or Hostrune there did not exit normally:<byte value="xd"/>
%1<byte value="xd"/>
Computer: %2 (process ID %3)<byte value="xd"/>
In use since: %4<byte value="xd"/>
<byte value="xd"/>
If Hostrune on that computer has closed, you can take over this file and open it. If it is still running, whichever side saves last overwrites the other side&apos;s changes.<byte value="xd"/>
OK: take over and open; Cancel: exit.</translation>
    </message>
    <message>
        <source>用于唤醒窗口的本地通信无法建立：<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
程序照常运行；但再次启动Hostrune时，无法把这个窗口调到前面。</source>
        <translation>The local channel that brings this window forward could not be set up:<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Hostrune runs as usual, but starting it again cannot bring this window to the front.</translation>
    </message>
    <message>
        <source>正在运行的Hostrune还在等待输入启动密码，请在它的窗口中输入后再连接。
</source>
        <translation>The running Hostrune is still waiting for its start-up password. Enter it in its window, then connect again.
</translation>
    </message>
    <message>
        <source>Hostrune已经在运行，但没有应答，没有连接。它正在使用：%1
</source>
        <translation>Hostrune is already running but does not answer; nothing was connected. It is using: %1
</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>host file</translation>
    </message>
    <message>
        <source>锁文件</source>
        <translation>lock file</translation>
    </message>
    <message>
        <source>Hostrune已经在运行，它正在使用：<byte value="xd"/>
</source>
        <translation>Hostrune is already running and is using:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
无法把它的窗口调到前面：<byte value="xd"/>
%1<byte value="xd"/>
没有向那里发送任何内容。</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
Its window cannot be brought to the front:<byte value="xd"/>
%1<byte value="xd"/>
Nothing was sent there.</translation>
    </message>
    <message>
        <source>无法接管锁文件，程序将退出：<byte value="xd"/>
</source>
        <translation>Cannot take over the lock file; Hostrune exits now:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Remote.db中没有地址为 %1 的主机：%2
</source>
        <translation>Remote.db holds no host with the address %1: %2
</translation>
    </message>
</context>
<context>
    <name>StartupLock</name>
    <message>
        <source>如您忘记启动密码：请先退出本程序，然后以同一系统用户在终端运行<byte value="xd"/>
<byte value="xd"/>
hostrune --reset-startup-password<byte value="xd"/>
<byte value="xd"/>
按提示输入 y 确认后即取消启动密码，主机和其他设置保持不变，再次启动程序即可进入。<byte value="xd"/>
by_Tavrel</source>
        <translation>If you have forgotten the start-up password: exit Hostrune, then run this in a terminal as the same system user:<byte value="xd"/>
<byte value="xd"/>
hostrune --reset-startup-password<byte value="xd"/>
<byte value="xd"/>
Confirm with y when asked. The start-up password is turned off, hosts and other settings stay as they are, and the next start opens without it.<byte value="xd"/>
by_Tavrel</translation>
    </message>
    <message>
        <source>请输入启动密码</source>
        <translation>Enter the start-up password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>已经取消密码登录！程序重启后生效！</source>
        <translation>The start-up password is off. This takes effect at the next start.</translation>
    </message>
    <message>
        <source>您还没有设置过密码，不需要取消密码启动！</source>
        <translation>No start-up password is set, so there is nothing to turn off.</translation>
    </message>
</context>
<context>
    <name>StoreMessages</name>
    <message>
        <source>正在保存主机列表...</source>
        <translation>Saving the host list...</translation>
    </message>
    <message>
        <source>它无法移开；为保护其中的主机，本次运行不会覆盖它。</source>
        <translation>It cannot be moved aside; to protect the hosts in it, this run will not overwrite it.</translation>
    </message>
    <message>
        <source>原文件已另存为：<byte value="xd"/>
</source>
        <translation>The original file was set aside as:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>配置文件Remote.db是其他用户（uid %1）放置的链接，不会读取或写入它指向的文件，本次以空列表启动。<byte value="xd"/>
</source>
        <translation>The host file Remote.db is a link placed by another user (uid %1). The file it points to is neither read nor written; Hostrune starts with an empty list.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>配置文件Remote.db已损坏（校验值不符），本次以空列表启动。<byte value="xd"/>
</source>
        <translation>The host file Remote.db is damaged (its check value does not match); Hostrune starts with an empty list.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>配置文件Remote.db无法读取，本次以空列表启动。<byte value="xd"/>
</source>
        <translation>The host file Remote.db cannot be read; Hostrune starts with an empty list.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>配置文件无法写入：<byte value="xd"/>
%1<byte value="xd"/>
主机列表从现在起保存到：<byte value="xd"/>
%2</source>
        <translation>The host file cannot be written:<byte value="xd"/>
%1<byte value="xd"/>
From now on the host list is saved to:<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>原配置文件无法读取也无法移开，为保护其中的主机，未覆盖它。</source>
        <translation>The original host file can neither be read nor moved aside; to protect the hosts in it, it was not overwritten.</translation>
    </message>
    <message>
        <source>保存失败：</source>
        <translation>Saving failed: </translation>
    </message>
    <message>
        <source>配置文件Remote.db已损坏（校验值不符），原文件已另存为：<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
是否改为载入备份：<byte value="xd"/>
%2<byte value="xd"/>
（保存于%3）<byte value="xd"/>
确定：载入这个备份；取消：以空列表启动。</source>
        <translation>The host file Remote.db is damaged (its check value does not match). The original file was set aside as:<byte value="xd"/>
%1<byte value="xd"/>
<byte value="xd"/>
Load this backup instead:<byte value="xd"/>
%2<byte value="xd"/>
(saved %3)<byte value="xd"/>
OK: load this backup; Cancel: start with an empty list.</translation>
    </message>
    <message>
        <source>已从备份载入%1台主机：<byte value="xd"/>
%2<byte value="xd"/>
下次保存时写入Remote.db。</source>
        <translation>Loaded %1 hosts from the backup:<byte value="xd"/>
%2<byte value="xd"/>
They are written to Remote.db at the next save.</translation>
    </message>
    <message>
        <source>备份也无法读取：<byte value="xd"/>
</source>
        <translation>The backup cannot be read either:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>没有能读取的备份，本次以空列表启动。</source>
        <translation>No backup can be read; Hostrune starts with an empty list.</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>另存为...</source>
        <translation>Save As...</translation>
    </message>
    <message>
        <source>不保存退出</source>
        <translation>Exit Without Saving</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source><byte value="xd"/>
<byte value="xd"/>
主机列表还没有保存，程序暂不退出。<byte value="xd"/>
可以重试、把主机另存到别的文件，或者不保存就退出。</source>
        <translation><byte value="xd"/>
<byte value="xd"/>
The host list is not saved yet, so Hostrune does not exit.<byte value="xd"/>
You can retry, save the hosts to another file, or exit without saving.</translation>
    </message>
    <message>
        <source>另存主机列表</source>
        <translation>Save the Host List</translation>
    </message>
    <message>
        <source>Remote.db (*.db);;所有文件 (*)</source>
        <translation>Remote.db (*.db);;All files (*)</translation>
    </message>
    <message>
        <source>主机列表已保存到：<byte value="xd"/>
</source>
        <translation>The host list was saved to:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source><byte value="xd"/>
下次启动前，请把它放回：<byte value="xd"/>
</source>
        <translation><byte value="xd"/>
Before the next start, put it back at:<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>不保存就退出，上次保存之后添加、导入和修改的主机都会丢失。<byte value="xd"/>
确定不保存就退出？</source>
        <translation>Exiting without saving loses every host added, imported or edited since the last save.<byte value="xd"/>
Exit without saving?</translation>
    </message>
    <message>
        <source>已保存 %1 个主机（%2）</source>
        <translation>Saved %1 host(s) (%2)</translation>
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
