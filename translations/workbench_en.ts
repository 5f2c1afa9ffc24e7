<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FrmMain</name>
    <message>
        <source>Torvane数控MODBUS调试工具FOR R7731/R5531/R5532/R5533/R5534/PX-2等系列</source>
        <translation>Torvane CNC MODBUS Workbench for R7731/R5531/R5532/R5533/R5534/PX-2 and related series</translation>
    </message>
    <message>
        <source>串口已断开，命令未发送：等待设备重新接入后自动重连</source>
        <translation>Serial port disconnected, command not sent: it reconnects automatically when the device is back</translation>
    </message>
    <message>
        <source>无法加载所选语言的翻译</source>
        <translation>The translation for the chosen language could not be loaded</translation>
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
        <source>串口已断开</source>
        <translation>Serial port disconnected</translation>
    </message>
    <message>
        <source>串口设备 %1 已断开，串口已关闭；设备重新接入后自动重新连接</source>
        <translation>Serial device %1 was disconnected and the port closed; it reconnects automatically when the device is back</translation>
    </message>
    <message>
        <source>所选串口号对应的设备</source>
        <translation>Device of the selected port number</translation>
    </message>
    <message>
        <source>（无设备）</source>
        <translation>(no device)</translation>
    </message>
</context>
<context>
    <name>SessionTools</name>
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
</context>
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
</context>
</TS>
