<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Workbench</name>
    <message>
        <source>闭环步进驱动器</source>
        <translation>Closed-loop stepper drivers</translation>
    </message>
    <message>
        <source>运动控制方案</source>
        <translation>Motion control solutions</translation>
    </message>
    <message>
        <source>TorvaneMODBUS调试工具</source>
        <translation>Torvane MODBUS Workbench</translation>
    </message>
    <message>
        <source>通讯协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>实时监视</source>
        <translation>Live monitor</translation>
    </message>
    <message>
        <source>基本命令</source>
        <translation>Basic commands</translation>
    </message>
    <message>
        <source>参数设置与查询</source>
        <translation>Parameters: set and query</translation>
    </message>
    <message>
        <source>运动控制</source>
        <translation>Motion control</translation>
    </message>
    <message>
        <source>高级自动控制功能(HEX格式)</source>
        <translation>Command list automation (hex)</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>闭环步进驱动</source>
        <translation>Closed-loop stepper drives</translation>
    </message>
    <message>
        <source>接收内容：</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>接收内容：字节数</source>
        <translation>Received: bytes</translation>
    </message>
    <message>
        <source>接收内容：清空</source>
        <translation>Clear received</translation>
    </message>
    <message>
        <source>发送内容：</source>
        <translation>Sent:</translation>
    </message>
    <message>
        <source>发送内容：字节数</source>
        <translation>Sent: bytes</translation>
    </message>
    <message>
        <source>发送内容：清空</source>
        <translation>Clear sent</translation>
    </message>
    <message>
        <source>闭环控制</source>
        <translation>Closed-loop control</translation>
    </message>
    <message>
        <source>语言(Language):                     Version 5.5 for R77(55)系列</source>
        <translation>语言(Language):                     Version 5.5 for R77(55) series</translation>
    </message>
    <message>
        <source>选择通讯模式:</source>
        <translation>Framing:</translation>
    </message>
    <message>
        <source>PLC标准协议</source>
        <translation>PLC standard</translation>
    </message>
    <message>
        <source>读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>写</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>设备操作地址(Hex)：</source>
        <translation>Drive address (hex):</translation>
    </message>
    <message>
        <source>设寄存器映射地址</source>
        <translation>Set register base</translation>
    </message>
    <message>
        <source>寄存器映射地址</source>
        <translation>Register base address</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>起始/终止位为1,无硬件奇偶校验</source>
        <translation>1 start/stop bit, no hardware parity</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>自动重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>清空内容</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>1. 闭环步进驱动器 R7731</source>
        <translation>1. Closed-loop stepper driver R7731</translation>
    </message>
    <message>
        <source>2. 闭环步进驱动器 R5531</source>
        <translation>2. Closed-loop stepper driver R5531</translation>
    </message>
    <message>
        <source>3. 闭环步进驱动器 R5532</source>
        <translation>3. Closed-loop stepper driver R5532</translation>
    </message>
    <message>
        <source>4. 闭环步进驱动器 R5533</source>
        <translation>4. Closed-loop stepper driver R5533</translation>
    </message>
    <message>
        <source>5. 闭环步进驱动器 R5534</source>
        <translation>5. Closed-loop stepper driver R5534</translation>
    </message>
    <message>
        <source>6. 一体化闭环步进电机 PX-2</source>
        <translation>6. Integrated closed-loop stepper motor PX-2</translation>
    </message>
    <message>
        <source>7. 两相混合式步进电机</source>
        <translation>7. Two-phase hybrid stepper motors</translation>
    </message>
    <message>
        <source>8. 编码器与连接电缆</source>
        <translation>8. Encoders and connection cables</translation>
    </message>
    <message>
        <source>1. RS-485 多轴总线控制</source>
        <translation>1. RS-485 multi-axis bus control</translation>
    </message>
    <message>
        <source>2. MODBUS RTU/ASCII 通讯</source>
        <translation>2. MODBUS RTU/ASCII communication</translation>
    </message>
    <message>
        <source>3. PLC 标准寄存器映射</source>
        <translation>3. Standard PLC register mapping</translation>
    </message>
    <message>
        <source>4. IO 取代命令（输入组合触发运动）</source>
        <translation>4. IO substitution commands (input patterns trigger moves)</translation>
    </message>
    <message>
        <source>5. CAN 总线扩展</source>
        <translation>5. CAN bus extension</translation>
    </message>
    <message>
        <source>6. 闭环位置反馈与齿轮比</source>
        <translation>6. Closed-loop position feedback and gear ratio</translation>
    </message>
    <message>
        <source>7. 原点搜索与限位保护</source>
        <translation>7. Homing and limit protection</translation>
    </message>
    <message>
        <source>8. 调试工具与技术支持</source>
        <translation>8. Commissioning tools and technical support</translation>
    </message>
    <message>
        <source>产品系列</source>
        <translation>Product range</translation>
    </message>
    <message>
        <source>运动控制与通讯方案</source>
        <translation>Motion control and communication solutions</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>时间戳</source>
        <translation>Timestamps</translation>
    </message>
    <message>
        <source>保存日志…</source>
        <translation>Save logs…</translation>
    </message>
    <message>
        <source>PLC模式：%1，未发送</source>
        <translation>PLC mode: %1, not sent</translation>
    </message>
    <message>
        <source>这不是有效的ASC帧</source>
        <translation>this is not a valid ASC frame</translation>
    </message>
    <message>
        <source>帧太短，无法映射</source>
        <translation>frame too short to map</translation>
    </message>
    <message>
        <source>寄存器映射地址“%1”不是有效的数</source>
        <translation>register base address “%1” is not a valid number</translation>
    </message>
    <message>
        <source>数据长度 %1 超过 20 字节，无法映射</source>
        <translation>data length %1 exceeds 20 bytes, cannot map</translation>
    </message>
    <message>
        <source>帧的数据不足 %1 字节，无法映射</source>
        <translation>frame holds fewer than %1 data bytes, cannot map</translation>
    </message>
    <message>
        <source>接收数据校验错误(LRC)，未解码:</source>
        <translation>Received data checksum error (LRC), not decoded:</translation>
    </message>
    <message>
        <source>接收数据校验错误(CRC)，未解码:</source>
        <translation>Received data checksum error (CRC), not decoded:</translation>
    </message>
    <message>
        <source>运动中</source>
        <translation>Moving</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>西门子标准格式:</source>
        <translation>Siemens standard format:</translation>
    </message>
    <message>
        <source>请求握手命令:</source>
        <translation>Handshake request:</translation>
    </message>
    <message>
        <source>查询设备地址:</source>
        <translation>Query address:</translation>
    </message>
    <message>
        <source>查询设备地址:当前地址为</source>
        <translation>Query address: current address is </translation>
    </message>
    <message>
        <source>更改设备地址:</source>
        <translation>Set address:</translation>
    </message>
    <message>
        <source>查询当前波特率:</source>
        <translation>Query baud rate:</translation>
    </message>
    <message>
        <source>查询当前波特率:当前波特率设置为</source>
        <translation>Query baud rate: current baud rate code is </translation>
    </message>
    <message>
        <source>改变当前波特率:</source>
        <translation>Set baud rate:</translation>
    </message>
    <message>
        <source>设置运动初速度:</source>
        <translation>Set start speed:</translation>
    </message>
    <message>
        <source>查询运动初速度:</source>
        <translation>Query start speed:</translation>
    </message>
    <message>
        <source>设置运动最大速度:</source>
        <translation>Set max speed:</translation>
    </message>
    <message>
        <source>查询运动最大速度:</source>
        <translation>Query max speed:</translation>
    </message>
    <message>
        <source>设置运动末速度:</source>
        <translation>Set end speed:</translation>
    </message>
    <message>
        <source>查询运动末速度:</source>
        <translation>Query end speed:</translation>
    </message>
    <message>
        <source>设置运动加速度:</source>
        <translation>Set acceleration:</translation>
    </message>
    <message>
        <source>查询运动加速度:</source>
        <translation>Query acceleration:</translation>
    </message>
    <message>
        <source>设置运动减速度:</source>
        <translation>Set deceleration:</translation>
    </message>
    <message>
        <source>查询运动减速度:</source>
        <translation>Query deceleration:</translation>
    </message>
    <message>
        <source>设置归零运动速度:</source>
        <translation>Set homing speed:</translation>
    </message>
    <message>
        <source>查询归零运动速度:</source>
        <translation>Query homing speed:</translation>
    </message>
    <message>
        <source>设置32位运动脉冲数并开始运动:</source>
        <translation>Set 32-bit pulses and start the move:</translation>
    </message>
    <message>
        <source>设置24位运动脉冲数并开始运动:</source>
        <translation>Set 24-bit pulses and start the move:</translation>
    </message>
    <message>
        <source>设置32位运动速度，并恒速运动:</source>
        <translation>Set 32-bit speed and start a constant-speed move:</translation>
    </message>
    <message>
        <source>设置24位运动速度，并恒速运动:</source>
        <translation>Set 24-bit speed and start a constant-speed move:</translation>
    </message>
    <message>
        <source>恒速运动过程中改变速度:</source>
        <translation>Change speed during a constant-speed move:</translation>
    </message>
    <message>
        <source>查询运动速度:</source>
        <translation>Query speed:</translation>
    </message>
    <message>
        <source>查询运动绝对位置:</source>
        <translation>Query absolute position:</translation>
    </message>
    <message>
        <source>绝对位置清零:</source>
        <translation>Zero absolute position:</translation>
    </message>
    <message>
        <source>查询运动相对位置:</source>
        <translation>Query relative position:</translation>
    </message>
    <message>
        <source>相对位置清零:</source>
        <translation>Zero relative position:</translation>
    </message>
    <message>
        <source>查询运动状态:</source>
        <translation>Query motion state:</translation>
    </message>
    <message>
        <source>急停命令:</source>
        <translation>Emergency stop:</translation>
    </message>
    <message>
        <source>减速停止命令:</source>
        <translation>Decelerating stop:</translation>
    </message>
    <message>
        <source>查找原点命令:</source>
        <translation>Homing:</translation>
    </message>
    <message>
        <source>设置存储器偏移地址:</source>
        <translation>Set register base address:</translation>
    </message>
    <message>
        <source>设置IO取代命令:</source>
        <translation>Set IO substitution command:</translation>
    </message>
    <message>
        <source>读取IO取代命令:</source>
        <translation>Read IO substitution command:</translation>
    </message>
    <message>
        <source>查询IN状态命令:</source>
        <translation>Query IN states:</translation>
    </message>
    <message>
        <source>查询 IN 1-5 状态:</source>
        <translation>Query IN 1-5 states:</translation>
    </message>
    <message>
        <source>查询输入状态:</source>
        <translation>Query input state:</translation>
    </message>
    <message>
        <source>设置运动变速因子:</source>
        <translation>Set speed factor:</translation>
    </message>
    <message>
        <source>设置变速因子命令:</source>
        <translation>Set speed factor command:</translation>
    </message>
    <message>
        <source>定量加速命令:</source>
        <translation>Speed up by factor:</translation>
    </message>
    <message>
        <source>定量减速命令:</source>
        <translation>Slow down by factor:</translation>
    </message>
    <message>
        <source>出厂设置命令:</source>
        <translation>Factory settings:</translation>
    </message>
    <message>
        <source>查询闭环绝对位置:</source>
        <translation>Query closed-loop absolute position:</translation>
    </message>
    <message>
        <source>查询闭环相对位置:</source>
        <translation>Query closed-loop relative position:</translation>
    </message>
    <message>
        <source>查询闭环齿轮分子:</source>
        <translation>Query closed-loop gear numerator:</translation>
    </message>
    <message>
        <source>查询闭环齿轮分母:</source>
        <translation>Query closed-loop gear denominator:</translation>
    </message>
    <message>
        <source>查询闭环错误代码:</source>
        <translation>Query closed-loop error code:</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>设备操作地址(Hex)</source>
        <translation>Drive address (hex)</translation>
    </message>
    <message>
        <source>初速度</source>
        <translation>Start speed</translation>
    </message>
    <message>
        <source>最大速度</source>
        <translation>Max speed</translation>
    </message>
    <message>
        <source>末速度</source>
        <translation>End speed</translation>
    </message>
    <message>
        <source>加速度</source>
        <translation>Acceleration</translation>
    </message>
    <message>
        <source>减速度</source>
        <translation>Deceleration</translation>
    </message>
    <message>
        <source>归零速度</source>
        <translation>Homing speed</translation>
    </message>
    <message>
        <source>位置运动脉冲数</source>
        <translation>Position move pulses</translation>
    </message>
    <message>
        <source>位置运动方向</source>
        <translation>Position move direction</translation>
    </message>
    <message>
        <source>恒速运动速度</source>
        <translation>Constant-speed move speed</translation>
    </message>
    <message>
        <source>恒速运动方向</source>
        <translation>Constant-speed move direction</translation>
    </message>
    <message>
        <source>新速度</source>
        <translation>New speed</translation>
    </message>
    <message>
        <source>查找零点方向</source>
        <translation>Homing direction</translation>
    </message>
    <message>
        <source>IO取代命令</source>
        <translation>IO substitution command</translation>
    </message>
    <message>
        <source>4倍频反馈脉冲</source>
        <translation>Quadruple-rate feedback pulses</translation>
    </message>
    <message>
        <source>齿轮比反馈脉冲</source>
        <translation>Gear-ratio feedback pulses</translation>
    </message>
    <message>
        <source>反馈位置</source>
        <translation>Feedback position</translation>
    </message>
    <message>
        <source>编码方向</source>
        <translation>Encoder direction</translation>
    </message>
    <message>
        <source>控制方向</source>
        <translation>Control direction</translation>
    </message>
    <message>
        <source>齿轮分子</source>
        <translation>Gear numerator</translation>
    </message>
    <message>
        <source>齿轮分母</source>
        <translation>Gear denominator</translation>
    </message>
    <message>
        <source>运动因子</source>
        <translation>Speed factor</translation>
    </message>
    <message>
        <source>“%1”超出范围：必须在 %2 之间。未发送。</source>
        <translation>“%1” is out of range: it must be within %2. Not sent.</translation>
    </message>
    <message>
        <source>“IO取代命令”有 %1 字节，最多 254 字节（数据长度须在一个字节内）。未发送。</source>
        <translation>“IO substitution command” has %1 bytes, at most 254 (the data length must fit in one byte). Not sent.</translation>
    </message>
    <message>
        <source>这是一个文件夹，请选择文件</source>
        <translation>this is a folder; please choose a file</translation>
    </message>
    <message>
        <source>这不是普通文件（而是设备、管道或套接字），请选择普通文本文件</source>
        <translation>this is not a regular file (but a device, pipe or socket); please choose a plain text file</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>所在的文件夹不存在</source>
        <translation>its folder does not exist</translation>
    </message>
    <message>
        <source>没有读取权限</source>
        <translation>no permission to read it</translation>
    </message>
    <message>
        <source>没有写入权限，请另选保存位置</source>
        <translation>no permission to write; please choose another place to save</translation>
    </message>
    <message>
        <source>磁盘是只读的，请另选保存位置</source>
        <translation>the disk is read-only; please choose another place to save</translation>
    </message>
    <message>
        <source>磁盘已满，请腾出空间或另选保存位置</source>
        <translation>the disk is full; free some space or choose another place to save</translation>
    </message>
    <message>
        <source>文件超出系统允许的大小</source>
        <translation>the file exceeds the size the system allows</translation>
    </message>
    <message>
        <source>系统错误</source>
        <translation>system error</translation>
    </message>
    <message>
        <source>系统错误（%1）</source>
        <translation>system error (%1)</translation>
    </message>
    <message>
        <source>无法读取命令文件 %1：%2</source>
        <translation>Cannot read command file %1: %2</translation>
    </message>
    <message>
        <source>%1 不是命令文件：大于4 MB</source>
        <translation>%1 is not a command file: larger than 4 MB</translation>
    </message>
    <message>
        <source>命令文件未保存 %1：%2，原文件未改动</source>
        <translation>Command file %1 not saved: %2; the original file is unchanged</translation>
    </message>
    <message>
        <source>命令文件未保存 %1：%2</source>
        <translation>Command file %1 not saved: %2</translation>
    </message>
    <message>
        <source>无法删除文件 %1：%2</source>
        <translation>Cannot delete file %1: %2</translation>
    </message>
    <message>
        <source>“%1”有 %2 个字符，最多 %3 个。未处理。</source>
        <translation>“%1” has %2 characters, at most %3. Not processed.</translation>
    </message>
    <message>
        <source>“字符串”中的字符“%1”在GBK字符集中没有编码。未处理。</source>
        <translation>The character “%1” in “String” has no code in the GBK character set. Not processed.</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>String</translation>
    </message>
    <message>
        <source>“字符串”的16进制文本有 %1 个字符，“16进制”框最多 %2 个。未转换。</source>
        <translation>The hex text of “String” has %1 characters; the “Hex” box holds at most %2. Not converted.</translation>
    </message>
    <message>
        <source>找到 %1 台</source>
        <translation>%1 found</translation>
    </message>
    <message>
        <source>扫描总线</source>
        <translation>Scan bus</translation>
    </message>
    <message>
        <source>起始地址</source>
        <translation>First address</translation>
    </message>
    <message>
        <source>终止地址</source>
        <translation>Last address</translation>
    </message>
    <message>
        <source>地址范围：</source>
        <translation>Address range:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>应答时间(ms)</source>
        <translation>Reply time (ms)</translation>
    </message>
    <message>
        <source>双击：使用此驱动器的地址和波特率</source>
        <translation>Double-click: use this drive&apos;s address and baud rate</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start scan</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请至少选择一个波特率</source>
        <translation>Choose at least one baud rate</translation>
    </message>
    <message>
        <source>起始地址不能大于终止地址</source>
        <translation>The first address cannot be above the last</translation>
    </message>
    <message>
        <source>找到 %1 台（已取消）</source>
        <translation>%1 found (cancelled)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>位置（脉冲）</source>
        <translation>Position (pulses)</translation>
    </message>
    <message>
        <source>速度（脉冲/秒）</source>
        <translation>Speed (pulses/s)</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>绝对位置</source>
        <translation>Absolute position</translation>
    </message>
    <message>
        <source>相对位置</source>
        <translation>Relative position</translation>
    </message>
    <message>
        <source>闭环绝对位置</source>
        <translation>Closed-loop absolute position</translation>
    </message>
    <message>
        <source>闭环相对位置</source>
        <translation>Closed-loop relative position</translation>
    </message>
    <message>
        <source>跟随误差</source>
        <translation>Following error</translation>
    </message>
    <message>
        <source>运动速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>运动状态</source>
        <translation>Motion state</translation>
    </message>
    <message>
        <source>输入 IN1-IN5</source>
        <translation>Inputs IN1-IN5</translation>
    </message>
    <message>
        <source>60 秒</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>5 分钟</source>
        <translation>5 min</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>30 分钟</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>超时：%1</source>
        <translation>Timeouts: %1</translation>
    </message>
    <message>
        <source>监视量：</source>
        <translation>Quantities:</translation>
    </message>
    <message>
        <source>轮询周期(ms)：</source>
        <translation>Poll period (ms):</translation>
    </message>
    <message>
        <source>轮询周期(ms)</source>
        <translation>Poll period (ms)</translation>
    </message>
    <message>
        <source>显示时长：</source>
        <translation>Time span:</translation>
    </message>
    <message>
        <source>记录轮询帧</source>
        <translation>Log poll frames</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>自动缩放</source>
        <translation>Auto scale</translation>
    </message>
    <message>
        <source>清除曲线</source>
        <translation>Clear plots</translation>
    </message>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出图片…</source>
        <translation>Export image…</translation>
    </message>
    <message>
        <source>扫描总线…</source>
        <translation>Scan bus…</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export image</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>继续显示</source>
        <translation>Resume display</translation>
    </message>
    <message>
        <source>暂停显示</source>
        <translation>Pause display</translation>
    </message>
    <message>
        <source>查地址</source>
        <translation>Query address</translation>
    </message>
    <message>
        <source>握手</source>
        <translation>Handshake</translation>
    </message>
    <message>
        <source>查波特率</source>
        <translation>Query baud</translation>
    </message>
    <message>
        <source>改地址</source>
        <translation>Set address</translation>
    </message>
    <message>
        <source>改波特率</source>
        <translation>Set baud</translation>
    </message>
    <message>
        <source>反馈脉冲</source>
        <translation>Feedback pulses</translation>
    </message>
    <message>
        <source>4倍频运动</source>
        <translation>Quad-rate move</translation>
    </message>
    <message>
        <source>齿轮比运动</source>
        <translation>Gear-ratio move</translation>
    </message>
    <message>
        <source>到闭环位置</source>
        <translation>Go to position</translation>
    </message>
    <message>
        <source>读齿轮分子</source>
        <translation>Read gear numerator</translation>
    </message>
    <message>
        <source>读齿轮分母</source>
        <translation>Read gear denominator</translation>
    </message>
    <message>
        <source>闭环绝对位置清零</source>
        <translation>Zero closed-loop absolute position</translation>
    </message>
    <message>
        <source>闭环相对位置清零</source>
        <translation>Zero closed-loop relative position</translation>
    </message>
    <message>
        <source>无积累误差</source>
        <translation>No accumulated error</translation>
    </message>
    <message>
        <source>有积累误差</source>
        <translation>With accumulated error</translation>
    </message>
    <message>
        <source>K1关</source>
        <translation>K1 off</translation>
    </message>
    <message>
        <source>K1开</source>
        <translation>K1 on</translation>
    </message>
    <message>
        <source>K2关</source>
        <translation>K2 off</translation>
    </message>
    <message>
        <source>K2开</source>
        <translation>K2 on</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>隔</source>
        <translation>Gap</translation>
    </message>
    <message>
        <source>命令间隔(MS)</source>
        <translation>Command gap (ms)</translation>
    </message>
    <message>
        <source>按行循环执行命令</source>
        <translation>Run the commands in a loop</translation>
    </message>
    <message>
        <source>命令另存为</source>
        <translation>Save list as</translation>
    </message>
    <message>
        <source>命令列表</source>
        <translation>Command list</translation>
    </message>
    <message>
        <source>延时:</source>
        <translation>Delay:</translation>
    </message>
    <message>
        <source>毫秒50-6000</source>
        <translation>ms 50-6000</translation>
    </message>
    <message>
        <source>延时(毫秒)</source>
        <translation>Delay (ms)</translation>
    </message>
    <message>
        <source>插入命令</source>
        <translation>Insert delay</translation>
    </message>
    <message>
        <source>命令操作</source>
        <translation>List actions</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>绝对位置</source>
        <comment>move to the absolute position</comment>
        <translation>Absolute</translation>
    </message>
    <message>
        <source>%1添加IO取代命令</source>
        <translation>Capture %1 as IO substitution command</translation>
    </message>
    <message>
        <source>IN序号  54321</source>
        <translation>IN no.  54321</translation>
    </message>
    <message>
        <source>读取IO取代命令</source>
        <translation>Read IO substitution command</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>下载IO取代命令</source>
        <translation>Download IO substitution command</translation>
    </message>
    <message>
        <source>IO控制:</source>
        <translation>IO control:</translation>
    </message>
    <message>
        <source>＝命令</source>
        <translation>= command</translation>
    </message>
    <message>
        <source>运动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>位置运动: 正/负方向脉冲数:</source>
        <translation>Position move: +/- pulses:</translation>
    </message>
    <message>
        <source>位置运动</source>
        <translation>Position move</translation>
    </message>
    <message>
        <source>方向:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>脉冲数:</source>
        <translation>Pulses:</translation>
    </message>
    <message>
        <source>带方向位置运动脉冲数</source>
        <translation>Pulses of position move with direction</translation>
    </message>
    <message>
        <source>带方向位置运动</source>
        <translation>Position move with direction</translation>
    </message>
    <message>
        <source>恒速运动: 正/负方向速度:</source>
        <translation>Constant speed: +/- speed:</translation>
    </message>
    <message>
        <source>恒速运动</source>
        <translation>Constant-speed move</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>带方向恒速运动速度</source>
        <translation>Speed of constant-speed move with direction</translation>
    </message>
    <message>
        <source>带方向恒速运动</source>
        <translation>Constant-speed move with direction</translation>
    </message>
    <message>
        <source>查找零点: 方向:</source>
        <translation>Homing: direction:</translation>
    </message>
    <message>
        <source>归零1</source>
        <translation>Home 1</translation>
    </message>
    <message>
        <source>归零3</source>
        <translation>Home 3</translation>
    </message>
    <message>
        <source>归零2</source>
        <translation>Home 2</translation>
    </message>
    <message>
        <source>运动中改变速度:   新速度</source>
        <translation>Change speed:   new speed</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>改变速度</source>
        <translation>Speed change</translation>
    </message>
    <message>
        <source>减速停止</source>
        <translation>Decel. stop</translation>
    </message>
    <message>
        <source>立即停止</source>
        <translation>Stop now</translation>
    </message>
    <message>
        <source>%1加入IO取代命令</source>
        <translation>Capture %1 as IO substitution command</translation>
    </message>
    <message>
        <source>查询IN</source>
        <translation>Query IN</translation>
    </message>
    <message>
        <source>%1加入高级命令</source>
        <translation>Add %1 to command list</translation>
    </message>
    <message>
        <source>无校验检查</source>
        <translation>No checksum check</translation>
    </message>
    <message>
        <source>有校验检查</source>
        <translation>Checksum check</translation>
    </message>
    <message>
        <source>回8byte长</source>
        <translation>Reply 8 bytes</translation>
    </message>
    <message>
        <source>回协议长</source>
        <translation>Reply full length</translation>
    </message>
    <message>
        <source>出厂设置</source>
        <translation>Factory settings</translation>
    </message>
    <message>
        <source>LastChr值</source>
        <translation>LastChr value</translation>
    </message>
    <message>
        <source>以下CAN相关</source>
        <translation>CAN settings below</translation>
    </message>
    <message>
        <source>标准帧</source>
        <translation>Standard frame</translation>
    </message>
    <message>
        <source>扩展帧</source>
        <translation>Extended frame</translation>
    </message>
    <message>
        <source>CAN波特率</source>
        <translation>CAN baud rate</translation>
    </message>
    <message>
        <source>CAN发送数据(HEX)</source>
        <translation>CAN data to send (HEX)</translation>
    </message>
    <message>
        <source>HEX到CAN发送</source>
        <translation>Send HEX to CAN</translation>
    </message>
    <message>
        <source>加入高级命令</source>
        <translation>Add to command list</translation>
    </message>
    <message>
        <source>添加IO取代命令</source>
        <translation>Capture as IO substitution command</translation>
    </message>
    <message>
        <source>左限</source>
        <translation>Left limit</translation>
    </message>
    <message>
        <source>右限</source>
        <translation>Right limit</translation>
    </message>
    <message>
        <source>零点</source>
        <translation>Zero point</translation>
    </message>
    <message>
        <source>左限</source>
        <comment>lamp legend</comment>
        <translation>Left</translation>
    </message>
    <message>
        <source>右限</source>
        <comment>lamp legend</comment>
        <translation>Right</translation>
    </message>
    <message>
        <source>零点</source>
        <comment>lamp legend</comment>
        <translation>Zero</translation>
    </message>
    <message>
        <source>左限右限零点</source>
        <translation>Left Right Zero</translation>
    </message>
    <message>
        <source>新设值      查询值             运动相关查询</source>
        <translation>New value   Queried           Motion queries</translation>
    </message>
    <message>
        <source>%1新设值</source>
        <translation>%1 new value</translation>
    </message>
    <message>
        <source>查询%1</source>
        <translation>Query %1</translation>
    </message>
    <message>
        <source>查询设定值</source>
        <translation>Query the set value</translation>
    </message>
    <message>
        <source>%1查询值</source>
        <translation>%1 queried value</translation>
    </message>
    <message>
        <source>%1清零</source>
        <translation>Zero %1</translation>
    </message>
    <message>
        <source>清零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>添加高级命令</source>
        <translation>Add to command list</translation>
    </message>
    <message>
        <source>字符串：</source>
        <translation>String:</translation>
    </message>
    <message>
        <source>发字符串</source>
        <translation>Send string</translation>
    </message>
    <message>
        <source>转16进制</source>
        <translation>To hex</translation>
    </message>
    <message>
        <source>16进制：</source>
        <translation>Hex:</translation>
    </message>
    <message>
        <source>发16进制</source>
        <translation>Send hex</translation>
    </message>
    <message>
        <source>记录并发16进制</source>
        <translation>Record and send hex</translation>
    </message>
    <message>
        <source>CRC第一字节</source>
        <translation>CRC first byte</translation>
    </message>
    <message>
        <source>CRC第二字节</source>
        <translation>CRC second byte</translation>
    </message>
    <message>
        <source>发送ASC</source>
        <translation>Send ASC</translation>
    </message>
    <message>
        <source>发送RTU</source>
        <translation>Send RTU</translation>
    </message>
    <message>
        <source>记录并发送ASC</source>
        <translation>Record and send ASC</translation>
    </message>
    <message>
        <source>记录并发送RTU</source>
        <translation>Record and send RTU</translation>
    </message>
    <message>
        <source>迟到应答：%1，超时时限：%2 ms</source>
        <translation>Late replies: %1, timeout: %2 ms</translation>
    </message>
    <message>
        <source>“%1”中没有可读的地址：请输入 0–FF 之间的16进制数（00 为广播地址）。未发送。</source>
        <translation>“%1” holds no readable address: type a hex number within 0–FF (00 is the broadcast address). Not sent.</translation>
    </message>
    <message>
        <source>“%1”中的“%2”不是两位16进制数。未发送。</source>
        <translation>“%2” in “%1” is not a two-digit hex number. Not sent.</translation>
    </message>
    <message>
        <source>16进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>“%1”中的“%2”不是两位16进制数。未计算CRC。</source>
        <translation>“%2” in “%1” is not a two-digit hex number. No CRC computed.</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>接收超时或长度错误</source>
        <translation>reception time-out or wrong length</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>checksum error</translation>
    </message>
    <message>
        <source>命令不存在</source>
        <translation>the command does not exist</translation>
    </message>
    <message>
        <source>参数超出范围</source>
        <translation>parameter out of range</translation>
    </message>
    <message>
        <source>该命令不支持广播</source>
        <translation>the command does not support broadcast</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>轮数</source>
        <translation>Rounds</translation>
    </message>
    <message>
        <source>无限</source>
        <translation>Endless</translation>
    </message>
    <message>
        <source>运行的轮数，0为无限循环</source>
        <translation>Rounds to run; 0 runs without end</translation>
    </message>
    <message>
        <source>只录入不发送</source>
        <translation>Record only, do not send</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>运行轮数</source>
        <translation>Rounds to run</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>修改延时</source>
        <translation>Edit delay</translation>
    </message>
    <message>
        <source>复制本行</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>脉冲</source>
        <translation>pulses</translation>
    </message>
    <message>
        <source>脉冲/秒</source>
        <translation>pulses/s</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Current values</translation>
    </message>
    <message>
        <source>尽快</source>
        <translation>As fast as possible</translation>
    </message>
    <message>
        <source>地址列表：</source>
        <translation>Addresses:</translation>
    </message>
    <message>
        <source>地址列表</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <source>脉冲数/位置</source>
        <translation>Pulses/position</translation>
    </message>
    <message>
        <source>相对运动</source>
        <translation>Move relative</translation>
    </message>
    <message>
        <source>绝对运动</source>
        <translation>Move absolute</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Run speed</translation>
    </message>
    <message>
        <source>参数集…</source>
        <translation>Parameter set…</translation>
    </message>
    <message>
        <source>参数集</source>
        <translation>Parameter set</translation>
    </message>
    <message>
        <source>读取地址(Hex)</source>
        <translation>Address to read (hex)</translation>
    </message>
    <message>
        <source>驱动器地址(Hex)：</source>
        <translation>Drive address (hex):</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>比较地址(Hex)</source>
        <translation>Address to compare (hex)</translation>
    </message>
    <message>
        <source>比较对象地址(Hex)：</source>
        <translation>Compare with address (hex):</translation>
    </message>
    <message>
        <source>读取并比较</source>
        <translation>Read and compare</translation>
    </message>
    <message>
        <source>打开文件比较…</source>
        <translation>Compare with a file…</translation>
    </message>
    <message>
        <source>写入地址表</source>
        <translation>Addresses to write</translation>
    </message>
    <message>
        <source>16进制地址或范围，以逗号分隔，如 1-8,C</source>
        <translation>Hex addresses or ranges, separated by commas, e.g. 1-8,C</translation>
    </message>
    <message>
        <source>写入地址表(Hex)：</source>
        <translation>Write to addresses (hex):</translation>
    </message>
    <message>
        <source>读回核对</source>
        <translation>Read back and verify</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>比较/读回</source>
        <translation>Compared / read back</translation>
    </message>
    <message>
        <source>只写</source>
        <translation>write only</translation>
    </message>
    <message>
        <source>只写：填入数值才写入</source>
        <translation>Write only: written only when a value is typed here</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>不同</source>
        <translation>different</translation>
    </message>
    <message>
        <source>相同</source>
        <translation>same</translation>
    </message>
    <message>
        <source>两者相同</source>
        <translation>Both are the same</translation>
    </message>
    <message>
        <source>%1 项不同</source>
        <translation>%1 setting(s) differ</translation>
    </message>
    <message>
        <source>已打开 %1</source>
        <translation>Opened %1</translation>
    </message>
    <message>
        <source>未知的键（保留，不写入）：%1</source>
        <translation>Unknown keys (kept, not written): %1</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>正在读取驱动器 %1…</source>
        <translation>Reading drive %1…</translation>
    </message>
    <message>
        <source>正在写入 %1 台驱动器…</source>
        <translation>Writing to %1 drive(s)…</translation>
    </message>
    <message>
        <source>已读取驱动器 %1，%2 项无应答</source>
        <translation>Read drive %1, %2 without reply</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项后停止</source>
        <translation>Drive %1: stopped after %2 written</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，%3 被拒绝，其后未写</source>
        <translation>Drive %1: %2 written, %3 refused, nothing written after it</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，%3 无应答，其后未写</source>
        <translation>Drive %1: %2 written, no reply to %3, nothing written after it</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项（未核对）</source>
        <translation>Drive %1: %2 written (not verified)</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，读回核对一致</source>
        <translation>Drive %1: %2 written, read back and verified</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，读回核对有 %3 项不同</source>
        <translation>Drive %1: %2 written, %3 read back different</translation>
    </message>
    <message>
        <source>已核对</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>已停止。</source>
        <translation>Stopped. </translation>
    </message>
    <message>
        <source>%1 台驱动器中 %2 台失败</source>
        <translation>%2 of %1 drive(s) failed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>位置运动：运动</source>
        <translation>Position move: Move</translation>
    </message>
    <message>
        <source>位置运动（方向、脉冲数）：运动</source>
        <translation>Position move (direction, pulses): Move</translation>
    </message>
    <message>
        <source>恒速运动：运动</source>
        <translation>Constant speed: Move</translation>
    </message>
    <message>
        <source>恒速运动（方向、速度）：运动</source>
        <translation>Constant speed (direction, speed): Move</translation>
    </message>
    <message>
        <source>闭环控制：绝对位置</source>
        <translation>Closed-loop control: Absolute position</translation>
    </message>
    <message>
        <source>其他：加速度</source>
        <translation>Other: Acceleration</translation>
    </message>
    <message>
        <source>其他：减速度</source>
        <translation>Other: Deceleration</translation>
    </message>
    <message>
        <source>运动速度：查询值</source>
        <translation>Speed: queried value</translation>
    </message>
    <message>
        <source>绝对位置：查询值</source>
        <translation>Absolute position: queried value</translation>
    </message>
    <message>
        <source>相对位置：查询值</source>
        <translation>Relative position: queried value</translation>
    </message>
    <message>
        <source>运动因子：数值</source>
        <translation>Speed factor: value</translation>
    </message>
    <message>
        <source>齿轮分子：数值</source>
        <translation>Gear numerator: value</translation>
    </message>
    <message>
        <source>齿轮分母：数值</source>
        <translation>Gear denominator: value</translation>
    </message>
    <message>
        <source>位置运动：方向</source>
        <translation>Position move: direction</translation>
    </message>
    <message>
        <source>恒速运动：方向</source>
        <translation>Constant speed: direction</translation>
    </message>
    <message>
        <source>基本命令：波特率</source>
        <translation>Basic commands: bit rate</translation>
    </message>
    <message>
        <source>CAN波特率：取值</source>
        <translation>CAN baud rate: value</translation>
    </message>
    <message>
        <source>控制方向：取值</source>
        <translation>Control direction: value</translation>
    </message>
    <message>
        <source>编码方向：取值</source>
        <translation>Encoder direction: value</translation>
    </message>
    <message>
        <source>立即停止当前地址的驱动器。快捷键 Esc：在窗口任何位置都有效，输入框中也一样</source>
        <translation>Stops the drive at the current address now. Shortcut Esc: works anywhere in the window, in a text box too</translation>
    </message>
    <message>
        <source>打开串口（F2 或 Alt+O）</source>
        <translation>Open the port (F2 or Alt+O)</translation>
    </message>
    <message>
        <source>关闭串口（F2 或 Alt+C）</source>
        <translation>Close the port (F2 or Alt+C)</translation>
    </message>
    <message>
        <source>清空这个日志（Ctrl+L 清空两个日志）</source>
        <translation>Clear this log (Ctrl+L clears both logs)</translation>
    </message>
    <message>
        <source>失败时停止</source>
        <translation>Stop on failure</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>期望回复…</source>
        <translation>Expected reply…</translation>
    </message>
    <message>
        <source>不分文件</source>
        <translation>one file</translation>
    </message>
    <message>
        <source>记录文件到此大小换新文件，旧文件编号为 名称.1、名称.2…</source>
        <translation>At this size the capture goes on in a new file; older files are numbered NAME.1, NAME.2…</translation>
    </message>
    <message>
        <source>最多保留的记录文件数（含正在写的文件），更旧的删除</source>
        <translation>Capture files kept at most (the one being written included); older ones are removed</translation>
    </message>
    <message>
        <source>记录文件上限</source>
        <translation>Capture file size limit</translation>
    </message>
    <message>
        <source>保留记录文件数</source>
        <translation>Capture files kept</translation>
    </message>
    <message>
        <source>亮</source>
        <translation>on</translation>
    </message>
    <message>
        <source>灭</source>
        <translation>off</translation>
    </message>
    <message>
        <source>16进制地址，如 1-4,7；空：当前地址</source>
        <translation>Hex addresses, e.g. 1-4,7; empty: the current address</translation>
    </message>
    <message>
        <source>收发内容：</source>
        <translation>Sent and received:</translation>
    </message>
    <message>
        <source>收发内容：字节数</source>
        <translation>Sent and received: bytes</translation>
    </message>
    <message>
        <source>收发内容：清空</source>
        <translation>Clear sent and received</translation>
    </message>
    <message>
        <source>查找（十六进制可带或不带空格）</source>
        <translation>Find (hex with or without spaces)</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>匹配数</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>上一个匹配</source>
        <translation>Previous match</translation>
    </message>
    <message>
        <source>下一个匹配</source>
        <translation>Next match</translation>
    </message>
    <message>
        <source>关闭查找</source>
        <translation>Close find</translation>
    </message>
    <message>
        <source>复制为十六进制</source>
        <translation>Copy as hex</translation>
    </message>
    <message>
        <source>合并视图</source>
        <translation>Combined view</translation>
    </message>
    <message>
        <source>收发内容按时间合在一个日志里，每行标出方向</source>
        <translation>Sent and received lines in one log, in time order, each line marked with its direction</translation>
    </message>
    <message>
        <source>反馈脉冲数</source>
        <translation>feedback pulses</translation>
    </message>
    <message>
        <source>波特</source>
        <translation>baud</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>LastChr</source>
        <translation>LastChr</translation>
    </message>
    <message>
        <source>查询闭环绝对位置</source>
        <translation>Query closed-loop absolute position</translation>
    </message>
    <message>
        <source>查询闭环相对位置</source>
        <translation>Query closed-loop relative position</translation>
    </message>
</context>
<context>
    <name>torvane::AddressList</name>
    <message>
        <source>地址表“%1”有误：须为 1..FF 的16进制地址或范围，以逗号分隔，如“1-8,C”</source>
        <translation>Address list &apos;%1&apos; is wrong: give hex addresses 1..FF or ranges, separated by commas, e.g. &apos;1-8,C&apos;</translation>
    </message>
</context>
<context>
    <name>torvane::BusScan</name>
    <message>
        <source>波特率 %1 无法设置</source>
        <translation>baud rate %1 cannot be set</translation>
    </message>
</context>
<context>
    <name>torvane::CaptureFile</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>记录到文件已停止（%1）：%2</source>
        <translation>Recording to file stopped (%1): %2</translation>
    </message>
    <message>
        <source>文件或其所在目录已不存在</source>
        <translation>the file or its folder no longer exists</translation>
    </message>
    <message>
        <source>无法删除最旧的记录文件 %1</source>
        <translation>cannot remove the oldest capture file %1</translation>
    </message>
    <message>
        <source>无法将记录文件 %1 改名</source>
        <translation>cannot rename the capture file %1</translation>
    </message>
</context>
<context>
    <name>torvane::Cli</name>
    <message>
        <source>%1：%2 须为 %3 到 %4%5 之间的数，而不是“%6”</source>
        <translation>%1: %2 must be a number from %3 to %4%5, not &apos;%6&apos;</translation>
    </message>
    <message>
        <source>%1：%2 须为最多 %3 字节的16进制数，而不是“%4”</source>
        <translation>%1: %2 must be at most %3 bytes in hex, not &apos;%4&apos;</translation>
    </message>
    <message>
        <source>%1 的参数为 %2（%3），实际给出 %4 个</source>
        <translation>%1 takes %2 (%3), got %4 argument(s)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>no arguments</translation>
    </message>
    <message>
        <source>不带参数</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1：HEX 须为 00..FF 的16进制字节，而不是“%2”</source>
        <translation>%1: HEX must be a byte in hex, 00..FF, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>%1：BAUD 须为 %2 之一，而不是“%3”</source>
        <translation>%1: BAUD must be one of %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1：RATE 须为 %2 之一，而不是“%3”</source>
        <translation>%1: RATE must be one of %2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>%1 在 --plc 下总是读寄存器</source>
        <translation>%1 is always a register read under --plc</translation>
    </message>
    <message>
        <source>%1 在 --plc 下总是写寄存器</source>
        <translation>%1 is always a register write under --plc</translation>
    </message>
    <message>
        <source>%1 ms 内没有应答</source>
        <translation>no reply within %1 ms</translation>
    </message>
    <message>
        <source>请试用 torvane-cli --help。</source>
        <translation>Try &apos;torvane-cli --help&apos;.</translation>
    </message>
    <message>
        <source>--lang 须为 zh 或 en，而不是“%1”</source>
        <translation>--lang must be zh or en, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>需要 --port</source>
        <translation>--port is required</translation>
    </message>
    <message>
        <source>--baud 须为以波特计的线路速度，而不是“%1”</source>
        <translation>--baud must be a line speed in baud, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--address 须为 00..FF 的16进制字节，而不是“%1”</source>
        <translation>--address must be a byte in hex, 00..FF, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--timeout 须为 1..600000 ms，而不是“%1”</source>
        <translation>--timeout must be 1..600000 ms, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--loop 须为 0..1000000，而不是“%1”</source>
        <translation>--loop must be 0..1000000, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--gap 须为 1..65535 ms，而不是“%1”</source>
        <translation>--gap must be 1..65535 ms, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--json 与 --quiet 不能同时使用</source>
        <translation>--json and --quiet exclude each other</translation>
    </message>
    <message>
        <source>--read 与 --write 不能同时使用</source>
        <translation>--read and --write exclude each other</translation>
    </message>
    <message>
        <source>--read 与 --write 只用于 --plc</source>
        <translation>--read and --write apply to --plc</translation>
    </message>
    <message>
        <source>--plc BASE 须为 0..%1 的寄存器映射地址，而不是“%2”</source>
        <translation>--plc BASE must be a register base 0..%1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--run 不带 COMMAND</source>
        <translation>--run takes no COMMAND</translation>
    </message>
    <message>
        <source>%1 中没有命令</source>
        <translation>%1 holds no entries</translation>
    </message>
    <message>
        <source>没有给出 COMMAND</source>
        <translation>no COMMAND given</translation>
    </message>
    <message>
        <source>未知命令“%1”（见 torvane-cli list）</source>
        <translation>unknown command &apos;%1&apos; (see &apos;torvane-cli list&apos;)</translation>
    </message>
    <message>
        <source>%1 的应答太短：%2 个数据字节，应为 %3 个</source>
        <translation>reply to %1 too short: %2 data bytes, %3 expected</translation>
    </message>
    <message>
        <source>（%1 波特）</source>
        <translation> (%1 baud)</translation>
    </message>
    <message>
        <source> %1 左限=%2 零点=%3 右限=%4</source>
        <translation> %1 left=%2 zero=%3 right=%4</translation>
    </message>
    <message>
        <source>运动中</source>
        <translation>moving</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>%1 的失败应答：Modbus 异常 %2（%3）</source>
        <translation>failure reply to %1: Modbus exception %2 (%3)</translation>
    </message>
    <message>
        <source>功能码为 %1 的寄存器应答与请求不符</source>
        <translation>register reply with function %1 does not fit the request</translation>
    </message>
    <message>
        <source>LRC 错误的应答：%1</source>
        <translation>reply with a wrong LRC: %1</translation>
    </message>
    <message>
        <source>CRC 错误的应答：%1</source>
        <translation>reply with a wrong CRC: %1</translation>
    </message>
    <message>
        <source>%1 的失败应答：错误 %2（%3）</source>
        <translation>failure reply to %1: error %2 (%3)</translation>
    </message>
    <message>
        <source>params 不能与 --plc 同用</source>
        <translation>params cannot be used with --plc</translation>
    </message>
    <message>
        <source>%1 中有未知的键（保留，不写入）：%2</source>
        <translation>%1 holds unknown keys (kept, not written): %2</translation>
    </message>
    <message>
        <source>参数集：
  params read -o FILE          读出 --address 处驱动器的全部可读设置，存为 FILE
  params write FILE [--addresses LIST] [--verify]
                               写入 FILE 的设置（地址与波特率不写），逐台进行；
                               LIST 为16进制地址，如 1-8,C；--verify 读回核对
  params diff A B              比较两个来源：文件或 drive:ADDR
  退出码：0 完整/相同/已核对，1 有未应答的值，2 有差异或写入失败</source>
        <translation>Parameter sets:
  params read -o FILE          read every readable setting of the drive at --address into FILE
  params write FILE [--addresses LIST] [--verify]
                               write the settings of FILE (never the address or line speed),
                               one drive after another; LIST in hex, e.g. 1-8,C; --verify reads back
  params diff A B              compare two sources, each a file or drive:ADDR
  exit codes: 0 whole/equal/verified, 1 values without reply, 2 a difference or a failed write</translation>
    </message>
    <message>
        <source>用法：params read -o FILE</source>
        <translation>usage: params read -o FILE</translation>
    </message>
    <message>
        <source>用法：params write FILE [--addresses LIST] [--verify]</source>
        <translation>usage: params write FILE [--addresses LIST] [--verify]</translation>
    </message>
    <message>
        <source>用法：params diff A B（A、B 为文件或 drive:ADDR）</source>
        <translation>usage: params diff A B (A and B each a file or drive:ADDR)</translation>
    </message>
    <message>
        <source>“%1”：drive: 后须为 1..FF 的16进制地址</source>
        <translation>&apos;%1&apos;: drive: must be followed by a hex address 1..FF</translation>
    </message>
    <message>
        <source>params 之后须为 read、write 或 diff</source>
        <translation>params must be followed by read, write or diff</translation>
    </message>
    <message>
        <source>%1 与 %2 相同</source>
        <translation>%1 and %2 are the same</translation>
    </message>
    <message>
        <source>%1 项不同</source>
        <translation>%1 setting(s) differ</translation>
    </message>
    <message>
        <source>用时 %1 ms，其中线路时间 %2 ms</source>
        <translation>took %1 ms, of which line time %2 ms</translation>
    </message>
    <message>
        <source>读出 %1 项，%2 项无应答；%3</source>
        <translation>read %1 setting(s), %2 without reply; %3</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项后中断</source>
        <translation>drive %1: interrupted after %2 written</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，%3 被拒绝，其后未写</source>
        <translation>drive %1: %2 written, %3 refused, nothing written after it</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，%3 无应答，其后未写</source>
        <translation>drive %1: %2 written, no reply to %3, nothing written after it</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项（未核对）</source>
        <translation>drive %1: %2 written (not verified)</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，读回核对一致</source>
        <translation>drive %1: %2 written, read back and verified</translation>
    </message>
    <message>
        <source>驱动器 %1：已写入 %2 项，读回核对有 %3 项不同</source>
        <translation>drive %1: %2 written, %3 read back different</translation>
    </message>
    <message>
        <source>已写入：%1</source>
        <translation>written: %1</translation>
    </message>
    <message>
        <source>%1：应为 %2，读回 %3</source>
        <translation>%1: should be %2, read back %3</translation>
    </message>
    <message>
        <source>%1 台驱动器中 %2 台失败；%3</source>
        <translation>%2 of %1 drive(s) failed; %3</translation>
    </message>
    <message>
        <source>第 %1 条（第 %2 轮）：%3</source>
        <translation>entry %1 (pass %2): %3</translation>
    </message>
    <message>
        <source>--junit 只用于 --run</source>
        <translation>--junit is only for --run</translation>
    </message>
</context>
<context>
    <name>torvane::CommPort</name>
    <message>
        <source>设备不存在。</source>
        <translation>The device does not exist.</translation>
    </message>
    <message>
        <source>没有访问权限，或串口已被其他程序占用。如果是权限问题，请把当前用户加入 dialout 组（sudo usermod -aG dialout $USER），重新登录后再试。</source>
        <translation>No access permission, or the serial port is in use by another program. If it is a permission problem, add the current user to the dialout group (sudo usermod -aG dialout $USER), log in again and retry.</translation>
    </message>
    <message>
        <source>串口已被打开。</source>
        <translation>The serial port is already open.</translation>
    </message>
    <message>
        <source>该设备不是串口，或不支持这些串口设置。请选择串口设备。</source>
        <translation>The device is not a serial port, or does not support these port settings. Please choose a serial device.</translation>
    </message>
    <message>
        <source>设备没有响应，可能已被拔出。请检查连接后再试。</source>
        <translation>The device does not respond; it may have been unplugged. Check the connection and try again.</translation>
    </message>
    <message>
        <source>设备无法使用（%1）。请检查连接后再试。</source>
        <translation>The device cannot be used (%1). Check the connection and try again.</translation>
    </message>
    <message>
        <source>无法打开串口 %1：没有对应的串口设备。请连接串口设备，或用环境变量 TORVANE_%1 指定设备路径。</source>
        <translation>Cannot open serial port %1: there is no serial device for it. Connect a serial device, or give its device path in the environment variable TORVANE_%1.</translation>
    </message>
    <message>
        <source>串口从未打开过，无法重新连接。</source>
        <translation>The serial port was never opened, so it cannot be reconnected.</translation>
    </message>
    <message>
        <source>无法打开串口 %1（%2）：%3</source>
        <translation>Cannot open serial port %1 (%2): %3</translation>
    </message>
    <message>
        <source>波特率“%1”无效。</source>
        <translation>Baud rate “%1” is not valid.</translation>
    </message>
    <message>
        <source>不支持波特率 %1（%2）。</source>
        <translation>Baud rate %1 is not supported (%2).</translation>
    </message>
    <message>
        <source>串口设备 %1 已断开或无法读取（USB 转串口适配器被拔出，或线路挂断），串口已关闭。请检查连接，然后重新打开串口。</source>
        <translation>Serial device %1 was disconnected or cannot be read (USB serial adapter unplugged, or the line hung up); the serial port has been closed. Check the connection, then open the serial port again.</translation>
    </message>
</context>
<context>
    <name>torvane::CommandButtons</name>
    <message>
        <source>系统提示</source>
        <translation>System notice</translation>
    </message>
    <message>
        <source>偏移地址超出范围,请设置0-65500之间</source>
        <translation>Offset address out of range, set it between 0 and 65500</translation>
    </message>
</context>
<context>
    <name>torvane::CommandListPanel</name>
    <message>
        <source>间隔“%1”无效：隔须为1到65535之间的整数毫秒，命令未执行</source>
        <translation>Gap “%1” is invalid: the gap must be a whole number of milliseconds from 1 to 65535; no command was run</translation>
    </message>
    <message>
        <source>txt文件(*.txt);;所有文件(*.*)</source>
        <translation>Text files (*.txt);;All files (*.*)</translation>
    </message>
    <message>
        <source>文件名无效,请重新打开!</source>
        <translation>Invalid file name, please open again!</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>TXT文件(*.TXT);;所有文件(*.*)</source>
        <translation>TXT files (*.TXT);;All files (*.*)</translation>
    </message>
    <message>
        <source>文件保存</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>是否覆盖文件？</source>
        <translation>Overwrite the file?</translation>
    </message>
    <message>
        <source>只录入不发送：命令已加入列表，未发送</source>
        <translation>Record only: the command was added to the list and not sent</translation>
    </message>
    <message>
        <source>第 %1/%2 轮，已运行 %3</source>
        <translation>Round %1/%2, running for %3</translation>
    </message>
    <message>
        <source>第 %1 轮，已运行 %2</source>
        <translation>Round %1, running for %2</translation>
    </message>
    <message>
        <source>命令列表已运行完 %1 轮，用时 %2</source>
        <translation>Command list finished %1 rounds in %2</translation>
    </message>
    <message>
        <source>串口未打开，命令列表未运行：请先打开串口</source>
        <translation>Serial port not open, command list not run: open the port first</translation>
    </message>
    <message>
        <source>期望回复</source>
        <translation>Expected reply</translation>
    </message>
    <message>
        <source>应答须为（ok、timeout、名称=值 或 名称 in 下限..上限）：</source>
        <translation>The reply must be (ok, timeout, name=value or name in low..high):</translation>
    </message>
    <message>
        <source>命令列表已停止</source>
        <translation>Command list stopped</translation>
    </message>
    <message>
        <source>命令列表检查完毕</source>
        <translation>Command list checks done</translation>
    </message>
    <message>
        <source>第 %1 条未通过：%2，命令列表已停止</source>
        <translation>Entry %1 failed: %2; command list stopped</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>failed: %1</translation>
    </message>
    <message>
        <source>，通过 %1，失败 %2</source>
        <translation>, %1 passed, %2 failed</translation>
    </message>
    <message>
        <source>保存运行报告</source>
        <translation>Save run report</translation>
    </message>
    <message>
        <source>CSV 文件(*.csv);;HTML 网页(*.html)</source>
        <translation>CSV files (*.csv);;HTML pages (*.html)</translation>
    </message>
    <message>
        <source>命令列表运行报告</source>
        <translation>Command list run report</translation>
    </message>
</context>
<context>
    <name>torvane::Expectation</name>
    <message>
        <source>无法读取期望“%1”：%2</source>
        <translation>Cannot read the expectation &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>应为 ok、timeout、名称=值 或 名称 in 下限..上限</source>
        <translation>expected ok, timeout, name=value or name in low..high</translation>
    </message>
    <message>
        <source>没有名为“%1”的命令</source>
        <translation>there is no command named &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 的应答不带数值</source>
        <translation>the reply of %1 carries no number</translation>
    </message>
    <message>
        <source>“%1”不是整数</source>
        <translation>&quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>范围应为 下限..上限，两者皆为整数且下限不大于上限</source>
        <translation>a range is low..high, both whole numbers and low not above high</translation>
    </message>
    <message>
        <source>期望无应答，却收到了应答</source>
        <translation>no reply was expected, but one came</translation>
    </message>
    <message>
        <source>超时，没有应答</source>
        <translation>timed out, no reply</translation>
    </message>
    <message>
        <source>驱动器拒绝了请求（失败应答）</source>
        <translation>the driver refused the request (failure reply)</translation>
    </message>
    <message>
        <source>期望针对 %1，而请求是 %2</source>
        <translation>the expectation is for %1, but the request is %2</translation>
    </message>
    <message>
        <source>应答太短，读不出数值</source>
        <translation>the reply is too short to carry its number</translation>
    </message>
    <message>
        <source>值为 %1，期望 %2</source>
        <translation>value %1, expected %2</translation>
    </message>
    <message>
        <source>值为 %1，不在 %2..%3 之内</source>
        <translation>value %1, not within %2..%3</translation>
    </message>
</context>
<context>
    <name>torvane::FrmMain</name>
    <message>
        <source>Torvane数控MODBUS调试工具FOR R7731/R5531/R5532/R5533/R5534/PX-2等系列</source>
        <translation>Torvane CNC MODBUS Workbench for R7731/R5531/R5532/R5533/R5534/PX-2 and related series</translation>
    </message>
    <message>
        <source>无法加载所选语言的翻译</source>
        <translation>The translation for the chosen language could not be loaded</translation>
    </message>
    <message>
        <source>命令列表</source>
        <translation>Command list</translation>
    </message>
    <message>
        <source>命令列表已修改，尚未保存。是否保存？</source>
        <translation>The command list was changed and not saved. Save it?</translation>
    </message>
</context>
<context>
    <name>torvane::LinkSession</name>
    <message>
        <source>已丢弃 %1 帧未发送</source>
        <translation>Discarded %1 unsent frame(s)</translation>
    </message>
    <message>
        <source>已丢弃 %1 帧未发送（其中 %2 帧已交给串口驱动，可能未发出）</source>
        <translation>Discarded %1 unsent frame(s) (%2 of them already handed to the serial driver, perhaps not sent)</translation>
    </message>
</context>
<context>
    <name>torvane::ListRunReport</name>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>条目</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>轮次</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>解码值</source>
        <translation>Decoded value</translation>
    </message>
    <message>
        <source>期望</source>
        <translation>Expectation</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>耗时 ms</source>
        <translation>Duration ms</translation>
    </message>
    <message>
        <source>通过 %1，失败 %2</source>
        <translation>%1 passed, %2 failed</translation>
    </message>
    <message>
        <source>报告未保存 %1：%2</source>
        <translation>Report not saved %1: %2</translation>
    </message>
</context>
<context>
    <name>torvane::NetworkPort</name>
    <message>
        <source>网络地址“%1”无效，应为 tcp://主机:端口 或 rfc2217://主机:端口。</source>
        <translation>The network address “%1” is not valid; use tcp://HOST:PORT or rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>网络地址“%1”缺少主机名。</source>
        <translation>The network address “%1” has no host name.</translation>
    </message>
    <message>
        <source>网络地址“%1”缺少端口号（1～65535）。</source>
        <translation>The network address “%1” has no port number (1 to 65535).</translation>
    </message>
    <message>
        <source>网络地址“%1”只能包含主机和端口。</source>
        <translation>The network address “%1” may hold only a host and a port.</translation>
    </message>
    <message>
        <source>%1 秒内没有建立连接</source>
        <translation>no connection within %1 seconds</translation>
    </message>
    <message>
        <source>与 %1 的网络连接已断开（%2），端口已关闭。</source>
        <translation>The network connection to %1 was lost (%2); the port is closed.</translation>
    </message>
    <message>
        <source>无法连接 %1（%2）。请检查地址、端口和串口服务器。</source>
        <translation>Cannot connect to %1 (%2). Check the address, the port and the serial device server.</translation>
    </message>
    <message>
        <source>正在连接</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>连接断开，等待重试</source>
        <translation>connection lost, waiting to retry</translation>
    </message>
    <message>
        <source>原始 TCP，线路速度由串口服务器设定</source>
        <translation>raw TCP, line speed set by the serial device server</translation>
    </message>
    <message>
        <source>服务器拒绝 RFC 2217 串口设置，线路速度由服务器决定</source>
        <translation>the server refused RFC 2217 port settings; the line speed is the server’s</translation>
    </message>
    <message>
        <source>服务器确认 %1 波特</source>
        <translation>server confirmed %1 baud</translation>
    </message>
    <message>
        <source>等待服务器确认线路设置</source>
        <translation>waiting for the server to confirm the line settings</translation>
    </message>
</context>
<context>
    <name>torvane::ParameterSet</name>
    <message>
        <source>不是参数集文件（JSON 有误：%1）</source>
        <translation>not a parameter set file (bad JSON: %1)</translation>
    </message>
    <message>
        <source>不是参数集文件（没有 &quot;schema&quot;）</source>
        <translation>not a parameter set file (no &quot;schema&quot;)</translation>
    </message>
    <message>
        <source>参数集格式版本 %1 不受支持（本程序读版本 %2）</source>
        <translation>parameter set format version %1 is not supported (this program reads version %2)</translation>
    </message>
    <message>
        <source>&quot;address&quot; 须为 1..255</source>
        <translation>&quot;address&quot; must be 1..255</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 须为对象</source>
        <translation>&quot;%1&quot; must be an object</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 太大，不是参数集文件</source>
        <translation>%1 is too large to be a parameter set file</translation>
    </message>
    <message>
        <source>须为16进制字节（如“25 04 00 00 03 E8”），空文本表示无命令</source>
        <translation>must be hex bytes (e.g. &apos;25 04 00 00 03 E8&apos;); an empty text means no command</translation>
    </message>
    <message>
        <source>须为一条请求：命令码、数据长度及至多 %1 个数据字节</source>
        <translation>must be one request: command code, data length and at most %1 data bytes</translation>
    </message>
    <message>
        <source>须为以下线路速度之一：%1</source>
        <translation>must be one of these line speeds: %1</translation>
    </message>
    <message>
        <source>须为 %1..%2 的整数</source>
        <translation>must be a whole number %1..%2</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>torvane::ParameterTransfer</name>
    <message>
        <source>参数集传输正在进行</source>
        <translation>a parameter set transfer is running</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>the serial port is not open</translation>
    </message>
    <message>
        <source>参数集需要驱动器自己的应答：请先关闭 PLC 标准协议</source>
        <translation>parameter sets need the drives&apos; own replies: switch PLC standard mode off first</translation>
    </message>
    <message>
        <source>地址 0 是广播，没有驱动器应答</source>
        <translation>address 0 is a broadcast, which no drive answers</translation>
    </message>
    <message>
        <source>没有给出地址</source>
        <translation>no address given</translation>
    </message>
    <message>
        <source>%1 只以 Modbus RTU 帧发送：请先选择 RTU 分帧</source>
        <translation>%1 goes only as a Modbus RTU frame: choose RTU framing first</translation>
    </message>
    <message>
        <source>参数集中没有可写入的值</source>
        <translation>the parameter set holds nothing to write</translation>
    </message>
</context>
<context>
    <name>torvane::SerialPanel</name>
    <message>
        <source>串口已断开，命令未发送：等待设备重新接入后自动重连</source>
        <translation>Serial port disconnected, command not sent: it reconnects automatically when the device is back</translation>
    </message>
    <message>
        <source>串口未打开，命令未发送</source>
        <translation>The serial port is not open; the command was not sent</translation>
    </message>
    <message>
        <source>请选择正确的串口名</source>
        <translation>Please choose a valid serial port name</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>已打开 COM%1（%2），%3</source>
        <translation>Opened COM%1 (%2), %3</translation>
    </message>
    <message>
        <source>串口已重新连接</source>
        <translation>Serial port reconnected</translation>
    </message>
    <message>
        <source>串口已重新连接：%1（%2），%3</source>
        <translation>Serial port reconnected: %1 (%2), %3</translation>
    </message>
    <message>
        <source>设备已更换，未重新打开</source>
        <translation>Device changed, not reopened</translation>
    </message>
    <message>
        <source>设备已更换，未重新打开：%1 现在是另一个设备（%2）。原设备接回后自动重新连接；要使用这个设备，请确认后手动打开串口。</source>
        <translation>Device changed, not reopened: %1 now stands for another device (%2). The port reconnects automatically when the original device is back; to use this device, check it and open the port yourself.</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>Serial port disconnected</translation>
    </message>
    <message>
        <source>串口设备 %1 已断开，串口已关闭；同一设备重新接入后自动重新连接</source>
        <translation>Serial device %1 was disconnected and the port closed; it reconnects automatically when the same device is back</translation>
    </message>
    <message>
        <source>所选串口号对应的设备</source>
        <translation>Device of the selected port number</translation>
    </message>
    <message>
        <source>（无设备）</source>
        <translation>(no device)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>torvane::SessionTools</name>
    <message>
        <source>记录到文件</source>
        <translation>Record to file</translation>
    </message>
    <message>
        <source>CSV文件(*.csv);;所有文件(*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>记录到文件…</source>
        <translation>Record to file…</translation>
    </message>
    <message>
        <source>记录：%1（%2）</source>
        <translation>Recording: %1 (%2)</translation>
    </message>
    <message>
        <source>保存日志</source>
        <translation>Save logs</translation>
    </message>
    <message>
        <source>文本文件(*.txt);;所有文件(*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>接收内容：</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>发送内容：</source>
        <translation>Sent:</translation>
    </message>
    <message>
        <source>无法保存日志 %1：%2</source>
        <translation>Could not save the logs to %1: %2</translation>
    </message>
    <message>
        <source>记录：%1（%2，每个文件上限 %3，保留 %4 个，已换 %5 次）</source>
        <translation>Recording: %1 (%2, %3 per file, %4 kept, %5 changed)</translation>
    </message>
</context>
</TS>
